#include "core/database/Cache.h"

#include "core/platform/SqlDatabase.h"

namespace {

using Field = QString Cache::*;

// The field of each column id, in id order (the distance has none).
constexpr Field kFields[Columns::Count] = {
    &Cache::code,         &Cache::latitude,    &Cache::longitude,  &Cache::elevation,
    &Cache::name,         &Cache::shortDescription, &Cache::longDescription, &Cache::url,
    &Cache::hint,         &Cache::difficulty,  &Cache::terrain,    &Cache::placedBy,
    &Cache::owner,        &Cache::state,       &Cache::country,    &Cache::size,
    &Cache::type,         &Cache::status,      &Cache::symbol,     nullptr,
    &Cache::waypointId,   &Cache::description, &Cache::corrected,  &Cache::placed,
    &Cache::exported,     &Cache::lastDnf,     &Cache::lastDate,   &Cache::lastUpdate,
    &Cache::lastFound,    &Cache::postedLatitude, &Cache::postedLongitude, &Cache::lastSaw,
    &Cache::addedOn,      &Cache::available,   &Cache::archived,   &Cache::shortIsHtml,
    &Cache::longIsHtml,   &Cache::shortDescriptionHtml, &Cache::longDescriptionHtml, &Cache::userNote,
};

} // namespace

const QString &Cache::value(Columns::Id id) const
{
    static const QString none;
    const Field f = kFields[int(id)];
    return f ? this->*f : none;
}

void Cache::setValue(Columns::Id id, const QString &text)
{
    if (const Field f = kFields[int(id)])
        this->*f = text;
}

Cache Cache::fromRow(const RecordSet &row)
{
    Cache c;
    if (row.eof())
        return c;
    for (int i = 0; i < Columns::Count; ++i) {
        const Columns::Id id = Columns::Id(i);
        const Field f = kFields[i];
        if (!f)
            continue;
        const int at = row.columnIndex(Columns::sql(id));
        if (at < 0)
            continue;
        c.*f = row.idxField(at + 1);
        c.stored[std::size_t(i)] = row.value(Columns::sql(id));
    }
    return c;
}
