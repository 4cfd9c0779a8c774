#pragma once

#include <vector>

#include "core/tour/TourSolver.h"

class TourProblem;

// A day that fits: the caches of a tour (a TourProblem's points between its
// start and its end) that can be walked to and searched within the hours
// there are, as many as fit, in the shortest order found. Pinned caches are
// always in, even when they alone take longer.
namespace DayPlan {

struct Request {
    double hours = 0;
    double kmh = 4;
    std::vector<double> minutes;   // per point of the problem: the time spent there
    std::vector<char> pinned;      // per point; empty: none
};

struct Plan {
    std::vector<int> order;        // the points in the tour's order, the start first
    double km = 0;
    double walkMinutes = 0;        // the walk at the speed asked
    double stayMinutes = 0;        // at the places of the order
    std::vector<double> arrivals;  // per entry of order: minutes after setting off
    double finishMinutes = 0;      // back at the start (or at the end) after setting off
    struct Out {
        int point = 0;
        double needsMinutes = 0;   // what taking it in would add to the day, at its best place
    };
    std::vector<Out> leftOut;
    bool pinnedTooLong = false;    // the pinned caches alone take longer than the hours
    bool exact = false;            // the most caches that fit, in their shortest order
};

// The minutes a cache usually takes by its difficulty and terrain (1 to 5).
double defaultMinutes(double difficulty, double terrain);

// The plan; a round trip sets off towards the nearer of the caches at its two ends.
Plan plan(const TourProblem &problem, const Request &request, const TourSolver::Budget &budget,
          unsigned seed = 1);

// The choice for many caches, as a path of the problem's nodes: all of them
// when they fit, else the pinned ones, then the cheapest to add while they
// fit, the path shortened and filled again.
std::vector<int> greedy(const TourProblem &problem, const Request &request, const TourSolver::Budget &budget,
                        unsigned seed = 1);

// The plan of a path of the problem's nodes, with nothing left out.
Plan timed(const TourProblem &problem, const Request &request, const std::vector<int> &path);

} // namespace DayPlan
