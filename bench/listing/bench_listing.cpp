// Times the details pane's description for listings made to crash or freeze
// Qt's text layout, and for long ones that spend the layout budget:
//   bench_listing [realdata folder]
// For each: the HTML's size, the bounded form's size, the time to bound it,
// and the time Qt takes to lay the bounded form out (QTextDocument setHtml and
// a complete layout at the width of a details pane), in milliseconds of
// processor time (the machine may be busy) and of the clock.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>
#include <QXmlStreamReader>

#include <ctime>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/library/ListingHtml.h"

namespace {

struct Listing {
    QString name;
    QString html;
};

QString nested(const char *open, const char *close, int levels, const QString &inner = QStringLiteral("deep"))
{
    return QString::fromLatin1(open).repeated(levels) + inner + QString::fromLatin1(close).repeated(levels);
}

// A table of two cells, each holding such a table, `levels` deep.
QString tableTree(int levels)
{
    QString html = QStringLiteral("leaf");
    for (int i = 0; i < levels; ++i)
        html = QStringLiteral("<table border=1><tr><td>") + html + QStringLiteral("</td><td>") + html
               + QStringLiteral("</td></tr></table>");
    return html;
}

std::vector<Listing> listings(const QString &realData)
{
    std::vector<Listing> l = {
        {"3,000 nested tables", nested("<table><tr><td>", "</td></tr></table>", 3000)},
        {"22 nested tables", nested("<table><tr><td>", "</td></tr></table>", 22)},
        {"100,000 nested div", nested("<div>", "</div>", 100000)},
        {"50,000 nested ul li", nested("<ul><li>", "</li></ul>", 50000)},
        {"200,000 nested b", nested("<b>", "</b>", 200000)},
        {"20,000 nested blockquote", nested("<blockquote>", "</blockquote>", 20000)},
        {"link, then text", "<link rel=\"stylesheet\" href=\"x.css\"><p>after</p>"},
        {"tree of tables, 12 deep", tableTree(12)},
        {"5 tables, 100,000 p inside", nested("<table><tr><td>", "</td></tr></table>", 5,
                                               QStringLiteral("<p>para</p>").repeated(100000))},
        {"60,000 paragraphs", QStringLiteral("<p>a paragraph of text</p>").repeated(60000)},
        {"20,000 table rows", "<table border=1>" + QStringLiteral("<tr><td>a</td><td>b</td><td>c</td></tr>").repeated(20000) + "</table>"},
        {"100,000 items of one list", "<ul>" + QStringLiteral("<li>item").repeated(100000) + "</ul>"},
        {"100,000 pictures", QStringLiteral("<img src=x.png width=500 height=500 alt=\"a picture\">").repeated(100000)},
        {"1,000,000 characters of text", QStringLiteral("lorem ipsum dolor sit amet ").repeated(37000)},
        {"a word of 200,000 letters", QStringLiteral("x").repeated(200000)},
        {"50,000 unclosed p li font", QStringLiteral("<p><li><font color=red>x").repeated(50000)},
    };
    QDir dir(realData);
    for (const QString &file : dir.entryList({QStringLiteral("*.gpx")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&f);
        QString html;
        while (!xml.atEnd())
            if (xml.readNextStartElement() && xml.name() == QLatin1String("long_description"))
                html += xml.readElementText();
        if (!html.isEmpty())
            l.push_back({file + QStringLiteral(" (real)"), html});
    }
    return l;
}

double processorMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString realData = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    {
        QTextDocument warm;   // fonts and the layout's first use
        warm.setHtml(QStringLiteral("<p>warm</p>"));
        warm.size();
    }
    std::printf("%-32s %10s %10s %14s %14s\n", "listing", "html KB", "bounded KB", "bound ms", "layout ms");
    std::printf("%-32s %10s %10s %14s %14s\n", "", "", "", "(cpu/clock)", "(cpu/clock)");
    double worst = 0;
    for (const Listing &l : listings(realData)) {
        QElapsedTimer clock;
        clock.start();
        double cpu = processorMs();
        const QString bounded = ListingHtml::bounded(l.html);
        const double boundCpu = processorMs() - cpu, boundClock = double(clock.nsecsElapsed()) / 1e6;

        clock.restart();
        cpu = processorMs();
        QTextDocument doc;
        doc.setTextWidth(560);
        doc.setHtml(QStringLiteral("<div>") + bounded + QStringLiteral("</div>"));
        const double height = doc.size().height();
        const double layoutCpu = processorMs() - cpu, layoutClock = double(clock.nsecsElapsed()) / 1e6;
        worst = std::max(worst, boundCpu + layoutCpu);
        std::printf("%-32s %10.1f %10.1f %6.1f /%6.1f %6.1f /%6.1f   (%.0f px high)\n", qPrintable(l.name),
                    double(l.html.size()) / 1024.0, double(bounded.size()) / 1024.0, boundCpu, boundClock, layoutCpu,
                    layoutClock, height);
        std::fflush(stdout);
    }
    std::printf("worst bound + layout: %.0f ms of processor time\n", worst);
    return 0;
}
