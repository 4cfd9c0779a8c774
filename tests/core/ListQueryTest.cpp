// The statements that fill the cache list: the whole library, a cache list
// or a smart list, narrowed by the search text; and the lookups of one cache.
#include <QStringList>

#include "CoreTest.h"
#include "core/database/tvDatabase.h"

namespace {

// The columns the list statement selects for the whole library and for cache lists, in this order;
// the search text is matched against the same columns.
const QString kCols = "gcid,latitude,longitude,elevation,name,shortdesc,longdesc,URL,hint,difficulty,terrain,"
                      "placer,owner,state,country,size,type,foundstatus,symbol";

// Builds the expected search condition: one LIKE per column with / as the escape character, joined
// by or. q is pasted in as is, so callers pass text already escaped the way buildQuery should
// escape it, as with 50/%.
QString search(const QString &q)
{
    QStringList terms;
    for (const QString &c : kCols.split(','))
        terms << "(" + c + " like '%" + q + "%' escape '/')";
    return terms.join(" or ");
}

// Builds smart list XML with one Branch per rule, each repeating the same Limit and
// booleanOperation. Only the value is HTML-escaped, so a value holding & or < stays well-formed.
QString smartXml(const QList<QStringList> &rules, const QString &limit, const QString &match)
{
    QString xml = "<SmartList>";
    for (const QStringList &r : rules)
        xml += "<Branch><noun>" + r[0] + "</noun><operation>" + r[1] + "</operation><adj>" + r[2].toHtmlEscaped()
               + "</adj><Limit>" + limit + "</Limit><LiveUpdate>False</LiveUpdate><booleanOperation>" + match
               + "</booleanOperation></Branch>";
    return xml + "</SmartList>";
}

struct ListQuery : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        // Stops before inserting any rows when the base setup has already failed.
        if (HasFatalFailure())
            return;
        // Five caches whose hints hold %, _, an apostrophe, leading blanks and /, so the searches
        // can show these are matched literally.
        auto &db = lib().connection();
        const struct {
            int id;
            const char *gcid, *name, *type, *hint;
        } caches[] = {
            {1, "GC1", "Old Mill", "Traditional Cache", "under the 50% rock"},
            {2, "GC2", "Ridge Walk", "Multi-cache", "speed limit sign"},
            {3, "GC3", "Puzzle Box", "Unknown Cache", "it's blue"},
            {4, "GC4", "Lake_View", "Traditional Cache", "  two blanks"},
            {5, "GC5", "Far Away", "Multi-cache", "a/b"},
        };
        for (const auto &c : caches)
            db.execute(QString("insert into waypoints (waypointid, gcid, name, type, hint) values (%1, '%2', '%3', "
                               "'%4', '%5')")
                           .arg(c.id)
                           .arg(c.gcid, c.name, c.type, tvDatabase::escapeSQL(c.hint)));
        // Two plain lists, one of them with an apostrophe in its name. One smart list matches any
        // rule and has no limit; the other matches all rules, has a limit of 100 and the word
        // limit inside a value.
        addList(1, "Trip", false, "", {"GC1", "GC2", "GC3"});
        addList(2, "Bob's Caches", false, "", {"GC4"});
        addList(3, "Multis or Traditionals", true,
                smartXml({{"Type", "is", "Multi-cache"}, {"Type", "is", "Traditional Cache"}}, "0", "or"), {});
        addList(4, "Speed", true, smartXml({{"Hint", "contains", "limit sign"}, {"Type", "is not", "x"}}, "100", "and"),
                {});
        db.commit();
    }

    void addList(int key, const QString &name, bool smart, const QString &xml, const QStringList &members)
    {
        auto &db = lib().connection();
        // The name and the XML go through escapeSQL because of the apostrophe and the quoted XML.
        // The smart flag is written as 1 or 0.
        db.execute(QString("insert into cacheListKeys (cachekeyid, cachelistname, smart, liveupdate, XMLdescription) "
                           "values (%1, '%2', %3, 0, '%4')")
                       .arg(key)
                       .arg(tvDatabase::escapeSQL(name), smart ? "1" : "0", tvDatabase::escapeSQL(xml)));
        for (const QString &m : members)
            db.execute(QString("insert into cacheInLists (gcid, cachekeyid) values ('%1', %2)").arg(m).arg(key));
    }

    // Runs the statement, reports any error along with the statement text, and returns the gcid
    // column sorted so comparisons do not depend on row order.
    QStringList codesOf(const QString &sql)
    {
        QStringList out;
        auto rs = lib().connection().select(sql);
        EXPECT_FALSE(lib().connection().error()) << sql.toStdString() << "\n"
                                              << lib().connection().errorMessage().toStdString();
        for (; !rs->eof(); rs->moveNext())
            out << rs->field("gcid");
        out.sort();
        return out;
    }
};

TEST_F(ListQuery, AllWithoutWithBlankAndWithSearch)
{
    const QString base = "select " + kCols + " from waypoints";
    EXPECT_EQ(tvDatabase::buildQuery(lib(), "All", ""), base);
    EXPECT_EQ(tvDatabase::buildQuery(lib(), "All", "   "), base);
    // For the whole library an empty or blank search gives the bare statement, and the list name
    // matches in any letter case.
    EXPECT_EQ(tvDatabase::buildQuery(lib(), "all", ""), base);
    EXPECT_EQ(tvDatabase::buildQuery(lib(), "All", "mill"), base + " where " + search("mill"));
    EXPECT_EQ(codesOf(tvDatabase::buildQuery(lib(), "All", "")), QStringList({"GC1", "GC2", "GC3", "GC4", "GC5"}));
    EXPECT_EQ(codesOf(tvDatabase::buildQuery(lib(), "All", "   ")).size(), 5);
    EXPECT_EQ(codesOf(tvDatabase::buildQuery(lib(), "All", "mill")), QStringList({"GC1"}));
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(ListQuery, SearchTextMatchesSpecialCharactersLiterally)
{
    // A % in the search is written /%, so LIKE takes it as a character and not as a wildcard.
    EXPECT_EQ(tvDatabase::buildQuery(lib(), "All", "50%"), "select " + kCols + " from waypoints where " + search("50/%"));
    const struct {
        const char *text;
        QStringList found;
    } cases[] = {
        {"50%", {"GC1"}}, {"_", {"GC4"}}, {"a/b", {"GC5"}}, {"it's", {"GC3"}}, {"CACHE", {"GC1", "GC2", "GC3", "GC4", "GC5"}},
    };
    // An underscore finds only Lake_View, and a/b finds only its own hint, so / is matched as
    // itself. it's needs its apostrophe quoted. CACHE finds every cache through its type, so the
    // search ignores letter case.
    for (const auto &c : cases)
        EXPECT_EQ(codesOf(tvDatabase::buildQuery(lib(), "All", c.text)), c.found) << c.text;
}

TEST_F(ListQuery, CacheListWithoutWithBlankAndWithSearch)
{
    const QString base =
        "select " + kCols + " from waypoints where gcid IN (select gcid from cacheinlists where cachekeyid=1)";
    EXPECT_EQ(tvDatabase::buildQuery(lib(), "Trip", ""), base);
    // Unlike the whole library, a cache list keeps a blank search as a condition instead of
    // trimming it away.
    EXPECT_EQ(tvDatabase::buildQuery(lib(), "Trip", "  "), base + " and (" + search("  ") + ")");
    EXPECT_EQ(tvDatabase::buildQuery(lib(), "Trip", "walk"), base + " and (" + search("walk") + ")");
    EXPECT_EQ(codesOf(tvDatabase::buildQuery(lib(), "Trip", "")), QStringList({"GC1", "GC2", "GC3"}));
    // A blank search narrows a cache list: every member has one blank, none has two.
    EXPECT_EQ(codesOf(tvDatabase::buildQuery(lib(), "Trip", " ")), QStringList({"GC1", "GC2", "GC3"}));
    EXPECT_TRUE(codesOf(tvDatabase::buildQuery(lib(), "Trip", "  ")).isEmpty());
    EXPECT_EQ(codesOf(tvDatabase::buildQuery(lib(), "Trip", "walk")), QStringList({"GC2"}));
}

TEST_F(ListQuery, ListNameWithApostropheFindsItsOwnRow)
{
    const QString sql = tvDatabase::buildQuery(lib(), "Bob's Caches", "");
    // The apostrophe is quoted in the key lookup, so the name resolves to key 2.
    EXPECT_TRUE(sql.endsWith("cachekeyid=2)")) << sql.toStdString();
    EXPECT_EQ(codesOf(sql), QStringList({"GC4"}));
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(ListQuery, UnknownListSelectsNothing)
{
    // An unknown name still gives a statement that runs without error, selecting no caches with or
    // without a search.
    EXPECT_TRUE(codesOf(tvDatabase::buildQuery(lib(), "Nowhere", "")).isEmpty());
    EXPECT_TRUE(codesOf(tvDatabase::buildQuery(lib(), "Nowhere", "mill")).isEmpty());
}

TEST_F(ListQuery, SmartListSearchNarrowsTheWholeMatchAnyList)
{
    const QString cond = "type = 'Multi-cache' or type = 'Traditional Cache'";
    // Smart lists select every column and turn their rules into conditions; with no search the
    // condition stands bare.
    EXPECT_EQ(tvDatabase::buildQuery(lib(), "Multis or Traditionals", ""), "select * from waypoints where " + cond);
    EXPECT_EQ(tvDatabase::buildQuery(lib(), "Multis or Traditionals", "far"),
              "select * from waypoints where (" + cond + ") and (" + search("far") + ")");
    EXPECT_EQ(codesOf(tvDatabase::buildQuery(lib(), "Multis or Traditionals", "")), QStringList({"GC1", "GC2", "GC4", "GC5"}));
    // Without the parentheses the search would narrow only the last rule and GC2 would slip through.
    EXPECT_EQ(codesOf(tvDatabase::buildQuery(lib(), "Multis or Traditionals", "far")), QStringList({"GC5"}));
    EXPECT_EQ(tvDatabase::buildQuery(lib(), "Multis or Traditionals", " "),
              "select * from waypoints where (" + cond + ") and (" + search(" ") + ")");
    // A blank search on the smart list narrows nothing here: every one of the four caches has a
    // blank in its type or name.
    EXPECT_EQ(codesOf(tvDatabase::buildQuery(lib(), "Multis or Traditionals", " ")), QStringList({"GC1", "GC2", "GC4", "GC5"}));
}

TEST_F(ListQuery, SmartListLimitStaysLastAndTheWordLimitInAValueIsLeftAlone)
{
    // Contains becomes LIKE '%…%' with the / escape, and is not becomes <>. The two blanks before
    // and are part of the expected text.
    const QString cond = "hint LIKE '%limit sign%' escape '/'  and type <> 'x'";
    EXPECT_EQ(tvDatabase::buildQuery(lib(), "Speed", ""), "select * from waypoints where " + cond + " limit 100");
    // The limit clause is moved after the search condition, while the word limit inside the hint
    // value stays where it is.
    EXPECT_EQ(tvDatabase::buildQuery(lib(), "Speed", "ridge"),
              "select * from waypoints where (" + cond + ") and (" + search("ridge") + ") limit 100");
    EXPECT_EQ(codesOf(tvDatabase::buildQuery(lib(), "Speed", "")), QStringList({"GC2"}));
    EXPECT_EQ(codesOf(tvDatabase::buildQuery(lib(), "Speed", "ridge")), QStringList({"GC2"}));
    // mill matches only GC1, which is not in Speed, so the search narrows the smart list and never
    // widens it.
    EXPECT_TRUE(codesOf(tvDatabase::buildQuery(lib(), "Speed", "mill")).isEmpty());
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(ListQuery, FailedLookupIsReportedAndGivesNoStatement)
{
    // Dropping the table makes the key lookup fail.
    lib().connection().execute("drop table cacheListKeys");
    EXPECT_TRUE(tvDatabase::buildQuery(lib(), "Trip", "").isEmpty());
    ASSERT_EQ(recorder.texts().size(), 1);
    const QStringList lines = recorder.lastText().split('\n');
    ASSERT_EQ(lines.size(), 2);
    // The report's first line is Error: followed by the lookup statement, with the table name
    // lowercased and the list name quoted; the second line is the database's message.
    EXPECT_EQ(lines[0], "Error: select smart,xmldescription from cachelistkeys where cachelistname='Trip'");
    EXPECT_TRUE(lines[1].contains("cachelistkeys"));
}

TEST_F(ListQuery, CacheLookupsQuoteTheCodeAndGiveOnlyWebPages)
{
    auto &db = lib().connection();
    // The code with an apostrophe is stored doubled; GC1 gets a file address and GC2 an empty one.
    db.execute("insert into waypoints (waypointid, gcid, latitude, URL) values (10, 'GC''Q', '47.5', "
               "'https://example.org/cache/GCQ')");
    db.execute("update waypoints set URL='file:///etc/passwd' where gcid='GC1'");
    db.execute("update waypoints set URL='' where gcid='GC2'");
    EXPECT_EQ(tvDatabase::getField(lib(), "GC'Q", "latitude"), "47.5");
    EXPECT_EQ(tvDatabase::getField(lib(), "GC9", "latitude"), "");
    // A field text that is not a plain column name gives an empty result, and the check below
    // shows nothing is reported for it.
    EXPECT_EQ(tvDatabase::getField(lib(), "GC1", "latitude from waypoints; --"), "");

    // Only a web address goes to the browser: the URL comes from imported files.
    EXPECT_EQ(tvDatabase::listingUrl(lib(), "GC'Q"), "https://example.org/cache/GCQ");
    // Only http or https addresses come back; a file address or an empty one gives an empty
    // string.
    EXPECT_EQ(tvDatabase::listingUrl(lib(), "GC1"), "");
    EXPECT_EQ(tvDatabase::listingUrl(lib(), "GC2"), "");
    EXPECT_TRUE(recorder.texts().isEmpty());

    // An unknown but plain column name is run, and the failure is reported with the statement as
    // run, the code quoted.
    EXPECT_EQ(tvDatabase::getField(lib(), "GC1", "nosuchcolumn"), "");
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.lastText().startsWith("Failed to get coords.\n"));
    EXPECT_TRUE(recorder.lastText().endsWith("\nselect nosuchcolumn from waypoints where gcid='GC1'"));
}

} // namespace
