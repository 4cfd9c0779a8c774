/*
 * Checks how templates are found, named, listed, loaded and filled. The fixture gives each test
 * freshly written template files and asks templateManager for names, listings and file names. load
 * goes through ExportManager::loadTextTemplate, which reads the template name and kind from
 * ExportManager's static fields, so load sets both first. The placeholder test calls
 * fillPlaceholders alone, with a lookup lambda, and needs no fixture.
 */
#include "ModalScript.h"
#include "ExportTestSupport.h"

#include "gui/export/Printing.h"

namespace {

struct TemplateTest : ExportTest {
    // Each call empties the kind's folder, so the shipped templates of that kind are gone and only
    // the files the test writes are seen.
    QString kind(const QString &name) const { return makeFolderAt(templates() + QLatin1Char('/') + name); }
    static QString makeFolderAt(const QString &path)
    {
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        return path;
    }
    static QStringList listed(const QString &kindName)
    {
        QStringList out;
        // populateTemplateArray gives slots with empty strings where no template name was found
        // (101 entries for a folder of six items, two for an unknown kind), so only the non-empty
        // names are kept.
        for (const QString &n : templateManager::populateTemplateArray(kindName))
            if (!n.isEmpty())
                out << n;
        return out;
    }
    static QString load(const QString &name, const QString &kindName)
    {
        // loadTextTemplate takes no arguments; the template it reads is named by these two
        // statics.
        ExportManager::templateString = name;
        ExportManager::templateType = kindName;
        return ExportManager::loadTextTemplate();
    }
};

TEST_F(TemplateTest, ShippedTemplatesCarryTheDefaultNamesAndTheMarker)
{
    EXPECT_TRUE(QFileInfo::exists(templates() + "/filelist.txt"));
    EXPECT_TRUE(listed("Text").contains("Basic (Default)"));
    EXPECT_EQ(listed("vCard"), QStringList{"vCard (Default)"});
    const QString vcard = load("vCard (Default)", "vCard");
    // The shipped vCard template has no END:VCARD and ends on its NOTE line; the export adds the
    // closing line after the note.
    EXPECT_TRUE(vcard.startsWith("BEGIN:VCARD\n")) << vcard.toStdString();
    EXPECT_FALSE(vcard.contains("END:VCARD"));
    EXPECT_TRUE(vcard.section('\n', -1).startsWith("NOTE:"));
    EXPECT_TRUE(load("Basic (Default)", "Text").endsWith("\n"));
    for (const char *f : {"template_head.html", "template_body.html", "template_foot.html"})
        EXPECT_TRUE(QFileInfo::exists(Printing::templateFolder() + "/" + f)) << f;
}

TEST_F(TemplateTest, NameLineRules)
{
    const QString folder = kind("Text");
    // Leading spaces and the case of "name" don't matter and the value is trimmed; a space between
    // // and Name makes no name line; the value stops at its next colon, so "A: B" gives A; a
    // //Name line without a colon ends the search with no name, even with a later name line; lines
    // may end in \r\n or a lone \r.
    const std::pair<const char *, const char *> cases[] = {
        {"//Name: Basic (Default)\nbody", "Basic (Default)"},
        {"   //NAME:   Spaced Out   \nbody", "Spaced Out"},
        {"// Name: not a name line\n//Name: Second", "Second"},
        {"//Name: A: B\n", "A"},
        {"//Name without colon\n//Name: Later", ""},
        {"first line\r\n\r//name:Mac Ends\r", "Mac Ends"},
        {"no name line at all\n", ""},
        {"", ""},
    };
    for (const auto &[content, name] : cases) {
        writeFile(folder + "/t.txt", content);
        EXPECT_EQ(templateManager::getTemplateName(folder + "/t.txt"), QString::fromUtf8(name)) << content;
    }
    EXPECT_EQ(templateManager::getTemplateName(folder), "");   // a folder is no template
    EXPECT_EQ(templateManager::getTemplateName(folder + "/missing.txt"), "");
}

TEST_F(TemplateTest, ListingFollowsTheFolderAndSkipsHiddenItemsAndNonTemplates)
{
    const QString folder = kind("Text");
    writeFile(folder + "/.hidden", "//Name: Hidden");
    writeFile(folder + "/a.txt", "//Name: Alpha");
    writeFile(folder + "/b.txt", "no name");
    writeFile(folder + "/c.txt", "//Name: Basic (Default)");
    writeFile(folder + "/d.txt", "//Name: Basic (Default)");
    QDir(folder).mkdir("e-subfolder");

    const QStringList all = templateManager::populateTemplateArray("Text");
    ASSERT_EQ(all.size(), 101);
    // The hidden item is first in the folder and counts: "Alpha" is entry 2.
    EXPECT_EQ(all.at(2), "Alpha");
    // The hidden item, b.txt without a name line and the subfolder give no names; both files named
    // Basic (Default) are listed, and findFileName ignores case and returns the first, c.txt.
    EXPECT_EQ(listed("Text"), QStringList({"Alpha", "Basic (Default)", "Basic (Default)"}));
    EXPECT_EQ(templateManager::findFileName("basic (default)", "Text"), "c.txt");
    EXPECT_EQ(templateManager::findFileName("Hidden", "Text"), "");
    EXPECT_EQ(templateManager::findFileName("Nothing", "Text"), "");
    EXPECT_EQ(templateManager::populateTemplateArray("NoSuchKind"), QStringList({"", ""}));
}

TEST_F(TemplateTest, OnlyTheFirst99ItemsAreExamined)
{
    const QString folder = kind("Text");
    // Zero-padded numbers keep the folder order equal to the numbering, so the first 99 items are
    // t001 to t099: T99 is listed last and T100, though on disk, is not found.
    for (int i = 1; i <= 120; ++i)
        writeFile(folder + QStringLiteral("/t%1.txt").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("//Name: T%1").arg(i).toUtf8());
    const QStringList names = listed("Text");
    EXPECT_EQ(names.size(), 99);
    EXPECT_EQ(names.last(), "T99");
    EXPECT_EQ(templateManager::findFileName("T99", "Text"), "t099.txt");
    EXPECT_EQ(templateManager::findFileName("T100", "Text"), "");
}

TEST_F(TemplateTest, LoadingDropsCommentsAndTheLastLineFeed)
{
    const QString folder = kind("Text");
    // The name line and lines whose first non-space character is a slash are dropped, \r\n becomes
    // \n, and only the final line feed goes: x's two closing line ends leave one. The name "y"
    // finds Y, since lookup ignores case.
    writeFile(folder + "/x.txt", "//Name: X\r\ntext line\r\n/comment\r\n  indented\r\n\r\n");
    writeFile(folder + "/y.txt", "//Name: Y\n  / indented comment\nlast");
    writeFile(folder + "/z.txt", "//Name: Z\n// only comments\n");
    EXPECT_EQ(load("X", "Text"), "text line\n  indented\n");
    EXPECT_EQ(load("y", "Text"), "last");
    EXPECT_EQ(load("Z", "Text"), "");

    // InitDebug comes first so the trace line of the failing load can be checked; an unknown name
    // only traces, while an empty name shows a dialog.
    DebugInfo::InitDebug();
    EXPECT_EQ(load("Nobody", "Text"), "");
    EXPECT_TRUE(traced("Failed to load template:Nobody"));
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());

    EXPECT_EQ(load("", "Text"), "");
    EXPECT_EQ(ModalScript::lastShown(), "Unable to proceed, no name or type");
}

TEST(FillPlaceholders, FillsOnePassWithPlainText)
{
    auto value = [](const QString &name) -> std::optional<QString> {
        if (name.compare("gcid", Qt::CaseInsensitive) == 0)
            return QStringLiteral("GC1 #name# \\1 $1");
        if (name.compare("name", Qt::CaseInsensitive) == 0)
            return QStringLiteral("Mill");
        return std::nullopt;
    };
    // A # that opens no known name is kept and the scan resumes at the next #: in "color:#333;
    // #name#" the candidate "333; " is unknown, so the # before name opens #name#; "##name##"
    // skips the empty name, fills #name# and keeps the last #. The value's \1 and $1 come out
    // literally.
    const std::pair<const char *, const char *> cases[] = {
        {"#gcid#", "GC1 #name# \\1 $1"},             // an inserted value is never filled again
        {"#NAME# and #Name#", "Mill and Mill"},
        {"color:#333; #name#", "color:#333; Mill"},
        {"#distance# #name", "#distance# #name"},
        {"#x#name#", "#xMill"},
        {"##name##", "#Mill#"},
        {"", ""},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(templateManager::fillPlaceholders(QString::fromUtf8(text), value), QString::fromUtf8(expected)) << text;
}

} // namespace
