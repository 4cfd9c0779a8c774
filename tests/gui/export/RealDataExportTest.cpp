#include <algorithm>

#include "ModalScript.h"
#include "ExportTestSupport.h"
#include "RealData.h"

#include <QRegularExpression>
#include <QTest>

#include "core/library/GPXhelper.h"
#include "core/library/ThreadParseGPX.h"
#include "core/platform/ChildProcess.h"
#include "gui/shown/ShownForms.h"

namespace {

// The real files, each imported into a cache list named after it.
const QStringList kRealFiles{"GC7FA4.gpx", "GCGCA8.gpx", "gc1bkp3_gpx100.gpx", "tc2012.gpx"};

// The names of a handheld record's ten fields.
const char *const kFieldNames[] = {"name", "code", "coordinates", "notes", "hints",
                                   "type", "log template", "terrain", "difficulty", "logs"};

struct RealDataExport : ExportTest {
    void SetUp() override
    {
        ExportTest::SetUp();
        SKIP_WITHOUT_REAL_DATA(kRealFiles);
        for (const QString &name : kRealFiles) {
            const QString copy = home.path() + QLatin1Char('/') + name;
            ASSERT_TRUE(QFile::copy(realDataPath(name), copy));
            LibraryManager::importFile(copy);
            LibraryManager::importThread()->runQueueToEnd();
        }
        ASSERT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::lastShown().toStdString();
        showPane();
    }

    // File > Export of one cache list in a format, as the user does it; the
    // questions and file dialogs are answered beforehand.
    void fileExport(const QString &list, QRadioButton *FileExportDialog::*format)
    {
        flushDeletes();
        FileExportDialog *d = FileExportDialog::instance();
        d->show();
        QTest::mouseClick(d->rdoList, Qt::LeftButton, {}, QPoint(6, d->rdoList->height() / 2));
        // The import names a list after its file, in lower case.
        d->popCacheLists->setCurrentIndex(d->popCacheLists->findText(list, Qt::MatchFixedString));
        ASSERT_EQ(d->popCacheLists->currentText(), list.toLower()) << rowsOf(d->popCacheLists).join("|").toStdString();
        QTest::mouseClick(d->*format, Qt::LeftButton, {}, QPoint(6, (d->*format)->height() / 2));
        QTest::mouseClick(d->OK, Qt::LeftButton);
    }

    static QStringList rowsOf(QComboBox *pop)
    {
        QStringList out;
        for (int i = 0; i < pop->count(); ++i)
            out << pop->itemText(i);
        return out;
    }

    // A field of quillet's own database as it comes out of the library, which
    // differs from the file in three known ways: the import gives a short
    // code the "GC" prefix (in capitals), it keeps no log coordinates, and it
    // removes the HTML tags of descriptions before storing them, so that their
    // paragraph breaks and list bullets are gone while the words stay. (The
    // handheld text uses the single-byte set, where 0xB0 is the degree sign.)
    static QByteArray asTheLibraryKeepsIt(QByteArray field, int index)
    {
        if (index == 1 && !field.toUpper().startsWith("GC"))
            return "GC" + field.toUpper();
        if (index == 9) {
            static const QRegularExpression coordinates(
                QStringLiteral("\\n[NS] \\d+\u00B0 [\\d.]+ [EW] \\d+\u00B0 [\\d.]+(?=\\n)"));
            return QString::fromLatin1(field).remove(coordinates).toLatin1();
        }
        return field;
    }
    // Descriptions compared word by word (list bullets left out).
    static QByteArray words(const QByteArray &notes)
    {
        QString text = QString::fromLatin1(notes);
        text.replace(QRegularExpression(QStringLiteral("(^|\\n)\\* ")), QStringLiteral("\\1"));
        return text.simplified().toLatin1();
    }

    // The records of a Palm database, each split into its fields (each field ends in 0x01).
    static QList<QList<QByteArray>> pdbRecords(const QByteArray &pdb)
    {
        QList<QList<QByteArray>> out;
        if (pdb.size() < 78)
            return out;
        const int count = (uchar(pdb.at(76)) << 8) | uchar(pdb.at(77));
        for (int i = 0; i < count; ++i) {
            const int e = 78 + 8 * i;
            const int offset = int((uchar(pdb.at(e)) << 24) | (uchar(pdb.at(e + 1)) << 16) | (uchar(pdb.at(e + 2)) << 8)
                                   | uchar(pdb.at(e + 3)));
            const int end = int(pdb.indexOf('\0', offset));
            QList<QByteArray> fields = pdb.mid(offset, end - offset).split('\x01');
            fields.removeLast();   // after the last 0x01
            out << fields;
        }
        return out;
    }
};

TEST_F(RealDataExport, HandheldDatabaseThroughTheApplicationEqualsQuilletsOwn)
{
    for (const QString &name : kRealFiles) {
        SCOPED_TRACE(name.toStdString());
        ModalScript::clear();
        const QString throughApp = home.path() + QStringLiteral("/app-") + name + QStringLiteral(".prc");
        ModalScript::queueAnswer(7);   // no hand-over: save it
        ModalScript::queueFile(throughApp);
        fileExport(name, &FileExportDialog::rdoStowbook);
        ASSERT_TRUE(QFileInfo(throughApp).isFile()) << ModalScript::shownTexts().join("|").toStdString();

        const QString own = home.path() + QStringLiteral("/own-") + name + QStringLiteral(".prc");
        const auto r =
            ChildProcess::run(ExportManager::quilletProgram(), ExportManager::quilletArguments(realDataPath(name), own));
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();

        // A list's statement names no order, so the records are compared by their codes.
        auto app = pdbRecords(readFile(throughApp));
        auto expected = pdbRecords(readFile(own));
        const auto byCode = [](const QList<QByteArray> &a, const QList<QByteArray> &b) { return a.value(1) < b.value(1); };
        std::sort(app.begin(), app.end(), byCode);
        std::sort(expected.begin(), expected.end(), byCode);
        ASSERT_EQ(app.size(), expected.size());
        ASSERT_GT(app.size(), 0);
        for (int i = 0; i < app.size(); ++i) {
            ASSERT_EQ(app.at(i).size(), 10);
            ASSERT_EQ(expected.at(i).size(), 10);
            for (int f = 0; f < 10; ++f) {
                SCOPED_TRACE(QStringLiteral("record %1 (%2), field %3")
                                 .arg(i)
                                 .arg(QString::fromLatin1(expected.at(i).at(1)), QLatin1String(kFieldNames[f]))
                                 .toStdString());
                const QByteArray &mine = app.at(i).at(f);
                const QByteArray &theirs = expected.at(i).at(f);
                if (f == 3) {
                    // The owner, location and status lines exactly, then the descriptions' words.
                    EXPECT_EQ(mine.left(mine.indexOf("\n\n")).toStdString(), theirs.left(theirs.indexOf("\n\n")).toStdString());
                    EXPECT_EQ(words(mine).toStdString(), words(theirs).toStdString());
                } else {
                    EXPECT_EQ(mine.toStdString(), asTheLibraryKeepsIt(theirs, f).toStdString());
                }
            }
        }
    }
    // The statuses the files give: GCGCA8 is archived, the others are active.
    auto notesOf = [this](const QString &list) {
        return pdbRecords(readFile(home.path() + QStringLiteral("/app-") + list + QStringLiteral(".prc"))).value(0).value(3);
    };
    EXPECT_TRUE(notesOf("GCGCA8.gpx").contains("Status: Archived\n"));
    EXPECT_TRUE(notesOf("GC7FA4.gpx").contains("Status: Active\n"));
}

} // namespace
