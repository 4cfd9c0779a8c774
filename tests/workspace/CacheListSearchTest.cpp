// Typing in the search box over the held rows: every keystroke, narrowing,
// widening back to a text typed before or to one never typed, gives the rows
// a fresh search of all the rows gives.
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <memory>

#include "core/database/CacheListStore.h"
#include "workspace/CacheListSearch.h"

namespace {

const QStringList kColumns = {"gcid", "latitude", "longitude", "name", "shortdesc", "longdesc", "hint"};

// Rows of random words, held as a shown list holds them, unfiltered.
std::unique_ptr<HeldCacheRows> heldRows(int count)
{
    static const char *const kWords[] = {"oak", "Tree", "bridge", "M\xC3\xBCller", "TFTC", "50%", "a_b",
                                         "/path", "O'Brien", "stra\xC3\x9F" "e", "STRASSE", "x", "tre"};
    QRandomGenerator rng(7);
    const auto words = [&](int n) {
        QByteArray out;
        for (int i = 0; i < n; ++i)
            out += QByteArray(i ? " " : "") + kWords[rng.bounded(int(std::size(kWords)))];
        return out;
    };
    auto store = std::make_shared<CacheListStore>(kColumns, QStringList{"shortdesc", "longdesc"});
    for (int r = 0; r < count; ++r) {
        const QByteArray cells[] = {"GC" + QByteArray::number(r, 36).toUpper(), "45.1", "9.2", words(2), words(3),
                                    words(1 + rng.bounded(40)), words(1)};
        QByteArrayView views[std::size(cells)];
        for (std::size_t c = 0; c < std::size(cells); ++c)
            views[c] = cells[c];
        store->append(views, false);
    }
    store->finish();
    auto held = std::make_unique<HeldCacheRows>();
    held->cells.store = store;
    held->result.resize(store->size());
    for (quint32 r = 0; r < store->size(); ++r)
        held->result[r] = r;
    return held;
}

TEST(CacheListSearch, EveryKeystrokeGivesTheRowsOfAFreshSearch)
{
    const std::unique_ptr<HeldCacheRows> held = heldRows(5000);   // a few blocks of rows
    // What the box holds after each keystroke: typed on, erased back, typed
    // anew in another case, a letter changed inside, characters LIKE treats
    // apart, erased to nothing and typed again.
    QStringList texts;
    const auto typeAndErase = [&](const QString &word) {
        for (int n = 1; n <= word.size(); ++n)
            texts << word.left(n);
        for (int n = int(word.size()) - 1; n >= 0; --n)
            texts << word.left(n);
    };
    typeAndErase("oak tree");
    typeAndErase("OAK TREE");
    texts << "o" << "oa" << "oak" << "oak " << "oak b" << "oak br" << "oak b" << "oak " << "oak t" << "oak tr";
    typeAndErase("50%");
    typeAndErase("a_b /p");
    typeAndErase("stra\u00dfe");
    typeAndErase("o'b");
    texts << "tree" << "tre" << "re" << "tre" << "tree" << "treeq" << "tree";
    std::size_t widest = 0;
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        std::vector<quint32> rows;
        if (text.isEmpty()) {   // as the window shows the unfiltered list
            rows.resize(held->cells.store->size());
            for (quint32 r = 0; r < quint32(rows.size()); ++r)
                rows[r] = r;
        } else {
            rows = searchHeldRows(*held, text);
        }
        ASSERT_EQ(rows, matchHeldRows(*held, text.isEmpty() ? QStringLiteral("") : text));
        held->search = text;
        held->result = rows;
        widest = std::max(widest, held->answers.size());
    }
    // A few answers are kept, not every one.
    EXPECT_GT(widest, 1u);
    EXPECT_LE(widest, 16u);
}

TEST(CacheListSearch, AnEmptyStoreAnswersNothing)
{
    HeldCacheRows held;
    EXPECT_TRUE(searchHeldRows(held, QStringLiteral("oak")).empty());
    EXPECT_TRUE(held.answers.empty());
}

} // namespace
