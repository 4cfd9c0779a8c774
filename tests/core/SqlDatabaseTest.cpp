#include <QFileInfo>
// The connection to a database file: changes gather until a commit, errors
// are read back, records are read by column name; other programs and failures.
#include <QDir>
#include <QFile>

#include "CoreTest.h"
#include "LockHolder.h"
#include "core/platform/SqlDatabase.h"

namespace {

struct SqlDatabaseTest : CoreTest {
    QString path = home() + "/t.rsd";

    std::unique_ptr<SqlDatabase> openNew()
    {
        auto db = std::make_unique<SqlDatabase>();
        db->setDatabaseFile(path);
        if (!QFile::exists(path)) {
            EXPECT_TRUE(db->createDatabaseFile());
        }
        EXPECT_TRUE(db->connect()) << db->errorMessage().toStdString();
        return db;
    }

    int countRows(const QString &table)
    {
        SqlDatabase other;
        other.setDatabaseFile(path);
        EXPECT_TRUE(other.connect());
        auto rs = other.select("select count(*) from " + table);
        return rs->idxField(1).toInt();
    }
};

TEST_F(SqlDatabaseTest, ChangesGatherUntilCommitAndRollbackUndoesThem)
{
    auto db = openNew();
    db->execute("create table t (a integer, b text)");
    db->commit();
    db->execute("insert into t values (1, 'x')");
    EXPECT_TRUE(db->inTransaction());
    EXPECT_EQ(countRows("t"), 0);   // another reader does not see it yet
    db->commit();
    EXPECT_EQ(countRows("t"), 1);
    db->execute("insert into t values (2, 'y')");
    db->rollback();
    EXPECT_FALSE(db->error());
    auto rs = db->select("select count(*) from t");
    EXPECT_EQ(rs->idxField(1), "1");
}

TEST_F(SqlDatabaseTest, ClosingCommitsWhatIsPending)
{
    {
        auto db = openNew();
        db->execute("create table t (a integer)");
        db->execute("insert into t values (7)");
    }
    EXPECT_EQ(countRows("t"), 1);
}

TEST_F(SqlDatabaseTest, ErrorsAreReadBackAndEmptyStatementsAreHarmless)
{
    auto db = openNew();
    db->execute("");
    EXPECT_FALSE(db->error());
    db->execute("   ;  ");
    EXPECT_FALSE(db->error());
    db->execute("insert into nowhere values (1)");
    EXPECT_TRUE(db->error());
    EXPECT_TRUE(db->errorMessage().contains("nowhere"));
    auto rs = db->select("select * from nowhere");
    EXPECT_TRUE(db->error());
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->recordCount(), 0);
    auto empty = db->select("");
    EXPECT_TRUE(empty->eof());
}

TEST_F(SqlDatabaseTest, RecordSetReadsColumnsByNameIgnoringCaseAndCountsRows)
{
    auto db = openNew();
    db->execute("create table t (GcId text, n real)");
    for (int i = 1; i <= 5; ++i)
        db->execute(QString("insert into t values ('GC%1', %1.5)").arg(i));
    auto rs = db->select("select * from t order by n;");
    EXPECT_EQ(rs->recordCount(), 5);
    EXPECT_EQ(rs->fieldCount(), 2);
    EXPECT_EQ(rs->columnName(1), "GcId");
    QStringList seen;
    for (; !rs->eof(); rs->moveNext())
        seen << rs->field("gcid") + "/" + rs->field("N");
    EXPECT_EQ(seen, QStringList({"GC1/1.5", "GC2/2.5", "GC3/3.5", "GC4/4.5", "GC5/5.5"}));
    EXPECT_EQ(rs->field("gcid"), "");   // past the end
    EXPECT_EQ(rs->field("missing"), "");
}

TEST_F(SqlDatabaseTest, InsertRecordAndPreparedStatementsBindValues)
{
    auto db = openNew();
    db->execute("create table t (a integer, b text)");
    DatabaseRecord rec;
    rec.setColumn("a", 3);
    rec.setColumn("B", "it's \"quoted\"");
    rec.setColumn("b", "it's");   // same column, ignoring case
    db->insertRecord("t", rec);
    ASSERT_FALSE(db->error()) << db->errorMessage().toStdString();
    auto ins = db->prepare("insert into t values (?, ?)");
    for (int i = 10; i < 13; ++i) {
        ins->bindInt(1, i);
        ins->bindText(2, "x'" + QString::number(i));
        ASSERT_TRUE(ins->exec());
    }
    auto q = db->prepare("select b from t where a = ?");
    db->execute("select * from nowhere");   // an earlier failure ...
    ASSERT_TRUE(db->error());
    q->bindInt(1, 3);
    ASSERT_TRUE(q->next());
    EXPECT_FALSE(db->error());              // ... is not reported again by a good read
    EXPECT_EQ(q->text(0), "it's");
    EXPECT_EQ(db->select("select count(*) from t")->idxField(1), "4");
}

// Each parameter keeps its UTF-8 from one run to the next: what is stored is
// the text's UTF-8 all the same, a shorter text after a longer one included.
TEST_F(SqlDatabaseTest, TextsAreStoredAsTheirUtf8WhateverWasBoundBefore)
{
    auto db = openNew();
    db->execute("create table t (n integer, a text)");
    const QString lone = QString(QChar(0xD800)) + "x";   // no whole UTF-16: stored as toUtf8 makes it
    const QStringList texts = {"abcdef", "xy", "", QString(), "Zürich €", QString::fromUtf8("\xF0\x9F\x98\x80 ok"),
                               lone, QString(70000, QChar(0x00E9)), "short again"};
    auto ins = db->prepare("insert into t values (?1, ?2)");
    auto insVariant = db->prepare("insert into t values (?1, ?2)");
    for (int i = 0; i < texts.size(); ++i) {
        ins->bindInt(1, i);
        ins->bindText(2, texts[i]);
        ASSERT_TRUE(ins->exec()) << db->errorMessage().toStdString();
        insVariant->bindInt(1, 100 + i);
        insVariant->bind(2, QVariant(texts[i]));
        ASSERT_TRUE(insVariant->exec()) << db->errorMessage().toStdString();
    }
    auto read = db->prepare("select typeof(a), hex(a) from t where n = ?1");
    for (int i = 0; i < texts.size(); ++i) {
        for (int n : {i, 100 + i}) {
            SCOPED_TRACE(n);
            read->bindInt(1, n);
            ASSERT_TRUE(read->next());
            EXPECT_EQ(read->text(0), "text");
            EXPECT_EQ(read->text(1).toLatin1(), texts[i].toUtf8().toHex().toUpper());
            read->reset();
        }
    }
}

// A commit that leaves a large log gets it copied into the file by the
// connection's own checkpoint, beside the connection: the file alone then
// holds what was committed.
TEST_F(SqlDatabaseTest, ALargeCommitIsCopiedIntoTheFileBesideTheConnection)
{
    auto db = openNew();
    db->execute("create table t (a integer, b blob)");
    ASSERT_TRUE(db->commit());
    // A page each.
    db->execute("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1500) "
                "insert into t select i, randomblob((select page_size from pragma_page_size) - 100) from n");
    ASSERT_TRUE(db->commit());
    db->waitForCheckpoint();
    // The file without its log, as a plain copy of it would be.
    const QString copy = home() + "/copy.rsd";
    ASSERT_TRUE(QFile::copy(path, copy));
    EXPECT_EQ(committedIn(copy, "select count(*) from t"), "1500");
    // A small commit after it is saved as before, and the close still leaves one file.
    db->execute("insert into t values (0, null)");
    ASSERT_TRUE(db->commit());
    db->close();
    EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
    EXPECT_EQ(committedIn(path, "select count(*) from t"), "1501");
}

TEST_F(SqlDatabaseTest, RowsAndStatementsStillOpenEndWhenTheConnectionGoes)
{
    auto db = openNew();
    db->execute("create table t (a integer)");
    for (int i = 0; i < 3; ++i)
        db->execute(QString("insert into t values (%1)").arg(i));
    auto rs = db->select("select a from t");
    auto ins = db->prepare("insert into t values (?)");
    auto sel = db->prepare("select a from t");
    ASSERT_FALSE(rs->eof());
    db.reset();   // e.g. another database chosen while a list is still filling

    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->field("a"), "");
    EXPECT_EQ(rs->idxField(1), "");
    rs->moveNext();
    EXPECT_EQ(rs->recordCount(), 0);
    ins->bindInt(1, 9);
    EXPECT_FALSE(ins->exec());
    EXPECT_FALSE(sel->next());
    EXPECT_EQ(sel->text(0), "");
    EXPECT_EQ(countRows("t"), 3);   // what was committed by the close is there, nothing more
}

TEST_F(SqlDatabaseTest, VacuumRunsOutsideTheTransaction)
{
    auto db = openNew();
    db->execute("create table t (a text)");
    db->execute("insert into t values ('x')");
    db->execute("VACUUM");
    EXPECT_FALSE(db->error()) << db->errorMessage().toStdString();
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(countRows("t"), 1);
}

TEST_F(SqlDatabaseTest, AForeignFileDoesNotConnectAndStaysUnchanged)
{
    const QByteArray content = "<?xml version=\"1.0\"?><gpx></gpx>\n" + QByteArray(5000, 'x');
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    SqlDatabase db;
    db.setDatabaseFile(path);
    EXPECT_FALSE(db.connect());
    EXPECT_TRUE(db.error());
    EXPECT_FALSE(db.errorMessage().isEmpty());
    EXPECT_FALSE(db.isConnected());
    db.execute("create table t (a)");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), content);
}

TEST_F(SqlDatabaseTest, AMissingFileDoesNotConnectAndIsNotCreated)
{
    SqlDatabase db;
    db.setDatabaseFile(path);
    EXPECT_FALSE(db.connect());
    EXPECT_FALSE(QFile::exists(path));
}

// ---------------------------------------------------------------- other programs and failures

TEST_F(SqlDatabaseTest, ACommitBlockedByAReaderWaitsInShortStepsThenKeepsItsChanges)
{
    CountedWaits waits;
    auto db = openNew();
    db->execute("create table t (a integer)");
    ASSERT_TRUE(db->commit());
    // A file in the rollback-journal mode (an older library, opened while
    // another program read it): there a reader blocks the commit.
    db->close();
    ASSERT_TRUE(useRollbackJournal(path));
    OtherProgram reader(path);
    ASSERT_TRUE(reader.holdRead());
    ASSERT_TRUE(db->connect());
    ASSERT_EQ(db->select("PRAGMA journal_mode")->idxField(1), "delete");

    db->setBusyWait(300);
    db->execute("insert into t values (1)");
    ASSERT_FALSE(db->error()) << db->errorMessage().toStdString();   // writing beside a reader is fine
    EXPECT_FALSE(db->commit());
    EXPECT_TRUE(db->errorIsLock());
    EXPECT_EQ(db->errorMessage(), "database is locked");
    EXPECT_TRUE(db->inTransaction());   // nothing lost: the changes wait for a later try
    EXPECT_EQ(waits.waitedMs(), 300);
    EXPECT_GT(waits.waits(), 5);        // in short steps, not one long sleep

    waits.reset();
    EXPECT_FALSE(db->tryCommit());      // the no-waiting form gives up at once
    EXPECT_EQ(waits.waits(), 0);
    EXPECT_TRUE(db->inTransaction());

    reader.release();
    EXPECT_TRUE(db->commit());
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(countRows("t"), 1);
}

TEST_F(SqlDatabaseTest, TheFileRunsWithAWriteAheadLogThatAReaderNeverBlocksAndCloseLeavesOneFile)
{
    CountedWaits waits;
    auto db = openNew();
    EXPECT_EQ(db->select("PRAGMA journal_mode")->idxField(1), "wal");
    EXPECT_EQ(db->select("PRAGMA synchronous")->idxField(1), "2");
    db->execute("create table t (a integer)");
    ASSERT_TRUE(db->commit());
    {
        OtherProgram reader(path);
        ASSERT_TRUE(reader.holdRead());
        db->execute("insert into t values (1)");
        EXPECT_TRUE(db->commit());
        EXPECT_EQ(waits.waits(), 0);
        EXPECT_EQ(journalModeOf(path), "wal");
    }
    EXPECT_TRUE(QFileInfo::exists(path + "-wal"));
    db->close();
    EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
    EXPECT_FALSE(QFileInfo::exists(path + "-shm"));
    EXPECT_EQ(committedIn(path, "select count(*) from t"), "1");
    // The mode belongs to the file: it opens so again.
    ASSERT_TRUE(db->connect());
    EXPECT_EQ(db->select("PRAGMA journal_mode")->idxField(1), "wal");
}

TEST_F(SqlDatabaseTest, ACommitThatSQLiteRefusesReportsItsReasonAndCanBeRolledBack)
{
    auto db = openNew();
    // A deferred check fails only at the commit, as a full disk does.
    db->execute("create table p (id integer primary key);"
                "create table c (pid integer references p(id) deferrable initially deferred)");
    ASSERT_TRUE(db->commit());
    db->execute("PRAGMA foreign_keys=ON");
    db->execute("insert into c values (42)");
    EXPECT_FALSE(db->commit());
    EXPECT_TRUE(db->error());
    EXPECT_FALSE(db->errorIsLock());
    EXPECT_TRUE(db->errorMessage().contains("FOREIGN KEY")) << db->errorMessage().toStdString();
    EXPECT_TRUE(db->rollback());
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(countRows("c"), 0);
}

TEST_F(SqlDatabaseTest, WriteProblemNamesWhatKeepsTheFileFromBeingWritten)
{
    CountedWaits waits;
    {
        auto db = openNew();
        db->execute("create table t (a integer); insert into t values (1)");
    }
    SqlDatabase db;
    db.setDatabaseFile(path);
    db.setBusyWait(100);
    ASSERT_TRUE(db.connect());
    EXPECT_EQ(db.writeProblem(), "");
    EXPECT_FALSE(db.inTransaction());

    {
        OtherProgram reader(path);   // a reader does not keep us from writing
        ASSERT_TRUE(reader.holdRead());
        EXPECT_EQ(db.writeProblem(), "");
    }
    {
        OtherProgram writer(path);
        ASSERT_TRUE(writer.holdWrite());
        EXPECT_EQ(db.writeProblem(), "database is locked");
    }
    EXPECT_EQ(db.writeProblem(), "");
    db.close();

    WriteProtected protect(path);
    if (!protect.active())
        GTEST_SKIP() << "no way to write-protect a file here";
    ASSERT_TRUE(db.connect());
    EXPECT_TRUE(db.isReadOnly());
    EXPECT_EQ(db.writeProblem(), "attempt to write a readonly database");
    EXPECT_EQ(db.select("select a from t")->field("a"), "1");
}

TEST_F(SqlDatabaseTest, AReadOnlyConnectionReadsAndRefusesEveryWrite)
{
    {
        auto db = openNew();
        db->execute("create table t (a integer); insert into t values (5)");
    }
    SqlDatabase db;
    db.setDatabaseFile(path);
    ASSERT_TRUE(db.connect(true));
    EXPECT_TRUE(db.isReadOnly());
    EXPECT_EQ(db.select("select a from t")->field("a"), "5");
    db.execute("insert into t values (6)");
    EXPECT_TRUE(db.error());
    EXPECT_FALSE(db.writeProblem().isEmpty());
    db.close();
    EXPECT_EQ(countRows("t"), 1);
}

TEST_F(SqlDatabaseTest, AFileWhereNothingCanBeWrittenIsReadAsItIsAndNothingIsMadeBesideIt)
{
    using Site = SqlDatabase::Site;
    const QString folder = "it is in a read-only folder";
    const QString medium = "it is in a read-only folder (its disk is mounted read-only)";
    const struct {
        Site site;
        bool olderJournal;   // a library an older Trovella left in the rollback-journal mode
        bool immutable;
        QString problem;
    } cases[] = {
        {Site::ReadOnlyFolder, false, true, folder},   // no index of the log can be made beside it
        {Site::ReadOnlyFolder, true, false, folder},   // read in its own mode, which needs nothing beside it
        {Site::ReadOnlyMedium, false, true, medium},
        {Site::ReadOnlyMedium, true, true, medium},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << n);
        const QString shelf = home() + "/shelf" + QString::number(n++);
        ASSERT_TRUE(QDir().mkpath(shelf));
        const QString file = shelf + "/t.rsd";
        {
            SqlDatabase made;
            made.setDatabaseFile(file);
            ASSERT_TRUE(made.createDatabaseFile());
            made.execute("create table t (a integer); insert into t values (1), (2), (3)");
        }
        if (c.olderJournal) {
            ASSERT_TRUE(useRollbackJournal(file));
        }
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();

        ReadOnlySite site(shelf, c.site);
        SqlDatabase db;
        db.setDatabaseFile(file);
        ASSERT_TRUE(db.connect()) << db.errorMessage().toStdString();   // not asked for reading only
        EXPECT_EQ(db.site(), c.site);
        EXPECT_TRUE(db.isReadOnly());
        EXPECT_EQ(db.isImmutable(), c.immutable);
        EXPECT_EQ(db.select("select count(*) from t")->idxField(1), "3");
        EXPECT_EQ(db.writeProblem(), c.problem);
        db.execute("insert into t values (4)");
        EXPECT_EQ(db.errorMessage(), "attempt to write a readonly database");

        // Another reader of the file, opened as this connection was.
        sqlite3 *reader = db.openReader();
        ASSERT_NE(reader, nullptr);
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(reader, "select sum(a) from t", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 6);
        sqlite3_finalize(st);
        sqlite3_close(reader);

        EXPECT_EQ(QDir(shelf).entryList(QDir::Files | QDir::Hidden), QStringList{"t.rsd"});
        db.close();
        EXPECT_EQ(QDir(shelf).entryList(QDir::Files | QDir::Hidden), QStringList{"t.rsd"});
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << "the file and its journal mode stay as they were";
    }
}

} // namespace
