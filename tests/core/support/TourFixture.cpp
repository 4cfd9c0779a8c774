#include "TourFixture.h"

#include <QFile>
#include <QTextStream>

TourFixture TourFixture::read(const QString &path)
{
    TourFixture f;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return f;
    QTextStream in(&file);
    QString word;
    in >> word >> f.bestKm;
    while (!in.atEnd()) {
        GeoShapes::Point p;
        in >> p.lat >> p.lon;
        if (in.status() == QTextStream::Ok)
            f.points.push_back(p);
    }
    return f;
}

bool TourFixture::write(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    out << "best " << QString::number(bestKm, 'f', 6) << "\n";
    for (const GeoShapes::Point &p : points)
        out << QString::number(p.lat, 'f', 6) << " " << QString::number(p.lon, 'f', 6) << "\n";
    return true;
}
