// The team's archive on a real PostgreSQL 15 server that each test starts and removes, with
// stations' real SQLite files; the stations of the concurrent test are zepra-cli processes.

#include "archive/team/team_server.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <bit>
#include <map>
#include <memory>

#include "archive/archive.h"
#include "support/pg_cluster.h"

namespace zepra::archive {
namespace {

const std::vector<std::string> kTables = {"jobs",
                                          "gauges",
                                          "gauge_calibrations",
                                          "records",
                                          "record_sightings",
                                          "job_assignments",
                                          "exclusions",
                                          "notes",
                                          "checks",
                                          "reports"};

// The station role the README asks an office to make, and its password.
const char* const kStationRoleSql =
    "CREATE ROLE zepra_owner LOGIN PASSWORD 'owner-secret';"
    "CREATE ROLE zepra_station NOLOGIN;"
    "ALTER DATABASE zepra OWNER TO zepra_owner;"
    "GRANT USAGE ON SCHEMA public TO zepra_station;"
    "ALTER DEFAULT PRIVILEGES FOR ROLE zepra_owner IN SCHEMA public"
    " GRANT SELECT, INSERT ON TABLES TO zepra_station;"
    "CREATE ROLE station1 LOGIN PASSWORD 'station1-secret' IN ROLE zepra_station;";

// `count` readings from `seed`: values, texts with a non-ASCII character, and for a capture
// each reading's time.
Record MakeRecord(int seed, int count, bool capture = false, const std::string& usbSerial = "G1") {
    Record record;
    record.source = capture ? Source::Capture : Source::Group;
    record.group = capture ? 0 : 1 + seed % 4;
    for (int k = 0; k < count; ++k) {
        const float value = 50.0f + static_cast<float>((seed * 7919 + k * 31) % 5000) / 10.0f;
        record.valueBits.push_back(std::bit_cast<std::uint32_t>(value));
        record.texts.push_back(std::to_string(value).substr(0, 5) + (k % 97 == 0 ? "µ" : ""));
        if (capture) record.timesMs.push_back(1'700'000'000'000 + seed * 1'000'000LL + k * 500);
    }
    record.highLimitBits = std::bit_cast<std::uint32_t>(500.0f);
    record.gauge = {usbSerial, "1-1.2:1.0", "/dev/ttyUSB0"};
    return record;
}

// A station: its own archive file.
class Station {
  public:
    Station() : path_(dir_.filePath(QStringLiteral("archive.sqlite"))) {
        std::string message;
        archive_ = Archive::open(path_, message);
        EXPECT_TRUE(archive_) << message;
    }
    ~Station() {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    Archive& archive() { return *archive_; }
    QString path() const { return path_; }
    std::string store(const Record& record, const std::string& job = {}) {
        const Archive::Stored stored = archive_->store(record, job);
        EXPECT_EQ(stored.error, "");
        return stored.id;
    }
    // Every row of the archive's own tables, in one digest: "untouched" means the same digest.
    QByteArray contents() const {
        QSqlDatabase db = QSqlDatabase::database(connection(), false);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const std::string& table : kTables) {
            QSqlQuery query(db);
            EXPECT_TRUE(
                query.exec(QString::fromStdString("SELECT * FROM " + table + " ORDER BY rowid")));
            while (query.next()) {
                for (int c = 0; c < query.record().count(); ++c)
                    hash.addData(query.value(c).toByteArray() + '\x1f');
            }
        }
        return hash.result();
    }
    long long count(const std::string& table) const {
        QSqlQuery query(QSqlDatabase::database(connection(), false));
        query.exec(QString::fromStdString("SELECT COUNT(*) FROM " + table));
        return query.next() ? query.value(0).toLongLong() : -1;
    }

  private:
    QString connection() const {
        if (!QSqlDatabase::contains(name_)) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
            db.setDatabaseName(path_);
            db.open();
        }
        return name_;
    }
    QTemporaryDir dir_;
    QString path_;
    QString name_ = QUuid::createUuid().toString();
    std::unique_ptr<Archive> archive_;
};

class TeamServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testing::PgCluster::Programs())
            GTEST_SKIP() << "PostgreSQL 15 is not installed (apt-get install postgresql)";
        std::string error;
        ASSERT_TRUE(cluster_.start(error)) << error;
        ASSERT_TRUE(cluster_.sql(kStationRoleSql, error)) << error;
        cluster_.setPassword("station1", "station1-secret");
        cluster_.setPassword("zepra_owner", "owner-secret");
        qputenv("PGPASSFILE", cluster_.passwordFile().toLocal8Bit());
        std::string message;
        ASSERT_TRUE(InitTeamServer(cluster_.tcp("zepra_owner"), message)) << message;
        server_ = cluster_.tcp("station1");
    }
    void TearDown() override { qunsetenv("PGPASSFILE"); }

    long long serverCount(const std::string& table, bool distinct = false) {
        return std::stoll(cluster_.value(
            "SELECT COUNT(" + std::string(distinct ? "DISTINCT id" : "*") + ") FROM " + table));
    }
    // Every server table holds each of the stations' rows once and nothing else.
    void expectEveryRowOnce(std::initializer_list<Station*> stations) {
        for (const std::string& table : kTables) {
            long long rows = 0;
            for (Station* station : stations) rows += station->count(table);
            EXPECT_EQ(serverCount(table), rows) << table;
            EXPECT_EQ(serverCount(table, true), rows) << table;
        }
    }
    SyncReport sync(Station& station, SyncOptions options = {}) {
        SyncReport report = SyncWithTeamServer(station.path(), server_, options);
        EXPECT_TRUE(report.ok) << report.error;
        EXPECT_TRUE(report.mismatches.empty());
        return report;
    }

    testing::PgCluster cluster_;
    std::string server_;
};

// Two stations' archives meet on the server: everything each made arrives once, each takes the
// other's jobs and gauges, and with --pull-records the other's records, readings bit for bit.
// Both made a job "Tank 3" and downloaded the same group from the same gauge offline: on the
// server both jobs and both records are kept, each with its station.
TEST_F(TeamServerTest, TwoStationsPushAndPullThroughTheServer) {
    Station a;
    Station b;
    Job tankA{"", "Tank 3", "Harbour", "Tank 3", "Epoxy", "Port", ""};
    ASSERT_EQ(a.archive().addJob(tankA), "");
    Gauge gauge{"",   "ZEPRA CT-1", "S-100",
                "G1", "F1",         Calibration{"C-7", "2026-01-01", "2027-01-01"}};
    ASSERT_EQ(a.archive().addGauge(gauge), "");
    const std::string shared = a.store(MakeRecord(1, 40), tankA.id);
    a.store(MakeRecord(1, 40));  // seen again
    const std::string capture = a.store(MakeRecord(2, 300, true), tankA.id);
    ASSERT_EQ(a.archive().addExclusion(capture, 3, "on a weld"), "");
    ASSERT_EQ(a.archive().addNote(capture, "north side"), "");
    ASSERT_EQ(a.archive().addCheck(capture, "ISO 19840", "NDFT 250", "pass"), "");
    ASSERT_EQ(a.archive().addReport(capture, "tank3.pdf", "pdf", std::string(64, 'a')), "");

    Job tankB{"", "Tank 3", "Harbour", "Tank 3 east", "Epoxy", "Port", ""};
    ASSERT_EQ(b.archive().addJob(tankB), "");
    b.store(MakeRecord(1, 40), tankB.id);  // the same group from the same gauge
    const std::string bOwn = b.store(MakeRecord(3, 80));

    sync(a);
    sync(b);
    const std::map<std::string, long long> expected = {{"jobs", 2},
                                                       {"gauges", 1},
                                                       {"gauge_calibrations", 1},
                                                       {"records", 4},
                                                       {"record_sightings", 1},
                                                       {"job_assignments", 3},
                                                       {"exclusions", 1},
                                                       {"notes", 1},
                                                       {"checks", 1},
                                                       {"reports", 1}};
    for (const auto& [table, rows] : expected) {
        EXPECT_EQ(serverCount(table), rows) << table;
        EXPECT_EQ(serverCount(table, true), rows) << table;
    }
    EXPECT_EQ(cluster_.value("SELECT COUNT(*) FROM jobs WHERE name = 'Tank 3'"), "2");
    EXPECT_EQ(cluster_.value("SELECT COUNT(*) FROM records WHERE readings_sha256 = (SELECT"
                             " readings_sha256 FROM records WHERE id = '" +
                             shared + "')"),
              "2");

    // b took a's gauge and job (its own "Tank 3" kept its name), and no records.
    EXPECT_EQ(b.count("gauges"), 1);
    EXPECT_EQ(b.count("gauge_calibrations"), 1);
    EXPECT_EQ(b.count("records"), 2);
    std::string error;
    const std::vector<Job> bJobs = b.archive().jobs(error);
    ASSERT_EQ(bJobs.size(), 2u);
    EXPECT_EQ(b.archive().jobNamed("Tank 3", error)->id, tankB.id);

    SyncOptions pullRecords;
    pullRecords.pullRecords = true;
    const SyncReport pulled = sync(a, pullRecords);
    EXPECT_EQ(pulled.pulled.at("records"), 2);
    EXPECT_EQ(a.count("records"), 4);
    const std::optional<RecordDetails> theirs = a.archive().details(bOwn, error);
    ASSERT_TRUE(theirs) << error;
    const Record original = MakeRecord(3, 80);
    EXPECT_EQ(theirs->record.valueBits, original.valueBits);
    EXPECT_EQ(theirs->record.texts, original.texts);
    EXPECT_EQ(theirs->record.sha256, ReadingsSha256(original));

    // Nothing waits at either station; pulled rows are not sent back.
    for (Station* station : {&a, &b}) {
        const std::optional<SyncStatus> status = ReadSyncStatus(station->path(), error);
        ASSERT_TRUE(status) << error;
        EXPECT_EQ(status->rowsWaiting, 0);
        EXPECT_TRUE(status->lastSyncMs);
        EXPECT_EQ(status->lastError, "");
    }
    EXPECT_TRUE(sync(a, pullRecords).pushed.empty());
}

// A sync with nothing new sends nothing, takes nothing, and changes no row on either side.
TEST_F(TeamServerTest, TheSameSyncTwiceChangesNothing) {
    Station a;
    Job job{"", "Bridge", "", "", "", "", ""};
    ASSERT_EQ(a.archive().addJob(job), "");
    for (int k = 0; k < 5; ++k) a.store(MakeRecord(k, 100, k % 2 == 0), job.id);
    sync(a);
    const std::string serverRows = cluster_.value(
        "SELECT md5(string_agg(t::text, '|' ORDER BY t::text)) FROM (SELECT id, repeat_key,"
        " readings_sha256, value_bits, reading_texts FROM records) t");
    const QByteArray localRows = a.contents();

    const SyncReport again = sync(a);
    EXPECT_TRUE(again.pushed.empty());
    EXPECT_TRUE(again.pulled.empty());
    EXPECT_EQ(cluster_.value("SELECT md5(string_agg(t::text, '|' ORDER BY t::text)) FROM (SELECT"
                             " id, repeat_key, readings_sha256, value_bits, reading_texts FROM"
                             " records) t"),
              serverRows);
    EXPECT_EQ(a.contents(), localRows);
    expectEveryRowOnce({&a});
}

// The windows keep their connection from one sync to the next: the server restarted in between
// costs nothing but a new connection, and a job another station made meanwhile is pulled.
TEST_F(TeamServerTest, KeptConnectionOutlivesAServerRestart) {
    Station a;
    Station b;
    a.store(MakeRecord(1, 50));
    TeamConnection connection;
    SyncOptions kept;
    kept.connection = &connection;
    sync(a, kept);

    std::string error;
    cluster_.kill();
    ASSERT_TRUE(cluster_.restart(error)) << error;
    Job job{"", "Silo 2", "", "", "", "", ""};
    ASSERT_EQ(b.archive().addJob(job), "");
    sync(b);
    a.store(MakeRecord(2, 50));
    const SyncReport report = sync(a, kept);
    EXPECT_EQ(report.pushed.at("records"), 1);
    EXPECT_EQ(report.pulled.at("jobs"), 1);
    EXPECT_EQ(a.count("jobs"), 1);
    EXPECT_EQ(serverCount("records"), 2);
    EXPECT_EQ(serverCount("records", true), 2);
}

// A sync cut at any point of a 50,000-reading push (the server killed with a batch sent but not
// committed, or after it committed; the program stopping at either point) and run again ends
// with every row on the server exactly once, every record's readings matching.
struct Cut {
    const char* name;
    SyncOptions::Stage stage;
    bool killServer;
};

class CutSyncTest : public TeamServerTest, public ::testing::WithParamInterface<Cut> {};

TEST_P(CutSyncTest, RerunLeavesEveryRowOnce) {
    Station a;
    Job job{"", "Hull", "", "", "", "", ""};
    ASSERT_EQ(a.archive().addJob(job), "");
    for (int k = 0; k < 50; ++k) {
        const std::string id = a.store(MakeRecord(k, 1000, k % 3 == 0), job.id);
        ASSERT_EQ(a.archive().addNote(id, "note " + std::to_string(k)), "");
    }
    int batches = 0;
    SyncOptions options;
    options.batchRows = 8;
    options.onBatch = [&](SyncOptions::Stage stage, const std::string& table) {
        if (table != "records" || stage != GetParam().stage || ++batches != 3) return true;
        if (!GetParam().killServer) return false;
        cluster_.kill();
        return true;
    };
    const SyncReport cut = SyncWithTeamServer(a.path(), server_, options);
    EXPECT_FALSE(cut.ok);
    EXPECT_NE(cut.error, "");
    std::string error;
    if (GetParam().killServer) {
        ASSERT_TRUE(cluster_.restart(error)) << error;
    }
    const long long partial = serverCount("records");
    EXPECT_GE(partial, GetParam().stage == SyncOptions::Stage::Committed ? 24 : 16);
    EXPECT_LT(partial, 50);

    options.onBatch = nullptr;
    sync(a, options);
    expectEveryRowOnce({&a});
    EXPECT_EQ(cluster_.value("SELECT SUM(reading_count) FROM records"), "50000");
    EXPECT_EQ(cluster_.value("SELECT COUNT(*) FROM records WHERE readings_sha256 <>"
                             " zepra_readings_sha256(value_bits, reading_texts, reading_times,"
                             " reading_count)"),
              "0");
    const std::optional<SyncStatus> status = ReadSyncStatus(a.path(), error);
    ASSERT_TRUE(status) << error;
    EXPECT_EQ(status->rowsWaiting, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, CutSyncTest,
    ::testing::Values(Cut{"ServerKilledBeforeCommit", SyncOptions::Stage::Sent, true},
                      Cut{"ServerKilledAfterCommit", SyncOptions::Stage::Committed, true},
                      Cut{"ProgramStoppedBeforeCommit", SyncOptions::Stage::Sent, false},
                      Cut{"ProgramStoppedAfterCommit", SyncOptions::Stage::Committed, false}),
    [](const ::testing::TestParamInfo<Cut>& cut) { return std::string(cut.param.name); });

// Eight stations (zepra-cli processes) sync 100 records each at the same time, each with its own
// job "Tank 3": all 800 records and 8 jobs arrive once.
TEST_F(TeamServerTest, EightStationsSyncAtOnce) {
    std::vector<std::unique_ptr<Station>> stations;
    for (int s = 0; s < 8; ++s) {
        stations.push_back(std::make_unique<Station>());
        Job job{"", "Tank 3", "", "", "", "", ""};
        ASSERT_EQ(stations.back()->archive().addJob(job), "");
        for (int k = 0; k < 100; ++k)
            stations.back()->store(MakeRecord(s * 1000 + k, 50, false, "G" + std::to_string(s)),
                                   job.id);
    }
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int s = 0; s < 8; ++s) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZEPRA_ARCHIVE"), stations[static_cast<std::size_t>(s)]->path());
        env.insert(QStringLiteral("ZEPRA_ARCHIVE_SERVER"), QString::fromStdString(server_));
        env.insert(QStringLiteral("PGPASSFILE"), cluster_.passwordFile());
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(ZEPRA_CLI_PATH),
                       {QStringLiteral("archive"), QStringLiteral("sync")});
        processes.push_back(std::move(process));
    }
    for (auto& process : processes) {
        ASSERT_TRUE(process->waitForFinished(120'000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
    EXPECT_EQ(serverCount("records"), 800);
    EXPECT_EQ(serverCount("records", true), 800);
    EXPECT_EQ(serverCount("jobs"), 8);
    EXPECT_EQ(serverCount("job_assignments", true), 800);
}

// The station's role may read and add, never change or delete, and that is all a sync needs; a
// record the server holds with other readings is reported and left as it is.
TEST_F(TeamServerTest, StationRoleWithoutUpdateOrDeleteIsEnoughAndMismatchesAreReported) {
    Station a;
    const std::string id = a.store(MakeRecord(5, 200));
    sync(a);
    for (const char* statement : {"UPDATE records SET reading_count = 0", "DELETE FROM notes",
                                  "CREATE TABLE extra (x INTEGER)"}) {
        PGconn* conn = PQconnectdb(server_.c_str());
        ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
        PGresult* result = PQexec(conn, statement);
        EXPECT_EQ(PQresultStatus(result), PGRES_FATAL_ERROR) << statement;
        EXPECT_NE(std::string(PQerrorMessage(conn)).find("permission denied"), std::string::npos)
            << PQerrorMessage(conn);
        PQclear(result);
        PQfinish(conn);
    }

    // The server's copy changed behind the stations' back; a sync that sends the record again
    // (its marks forgotten) reports the difference and overwrites nothing.
    std::string error;
    ASSERT_TRUE(cluster_.sql("UPDATE records SET value_bits = set_byte(value_bits, 0, 7)", error))
        << error;
    const std::string tampered = cluster_.value("SELECT encode(value_bits, 'hex') FROM records");
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("marks"));
        db.setDatabaseName(a.path());
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("DELETE FROM team_sync_marks"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("marks"));
    const SyncReport report = SyncWithTeamServer(a.path(), server_);
    EXPECT_TRUE(report.ok) << report.error;
    ASSERT_EQ(report.mismatches.size(), 1u);
    EXPECT_NE(report.mismatches[0].find(id), std::string::npos);
    EXPECT_EQ(cluster_.value("SELECT encode(value_bits, 'hex') FROM records"), tampered);
    EXPECT_EQ(ReadSyncStatus(a.path(), error)->mismatches, 1);
}

// server-init: by a role that may not create tables, one clear message; again by the owner,
// nothing to do; every column of a station's tables is on the server.
TEST_F(TeamServerTest, ServerInitSaysWhatItDidAndTheServerHasEveryColumn) {
    std::string message;
    EXPECT_TRUE(InitTeamServer(cluster_.tcp("zepra_owner"), message));
    EXPECT_EQ(message, "The team server's archive is up to date (schema 1).");
    std::string error;
    ASSERT_TRUE(cluster_.sql("CREATE DATABASE other OWNER zepra_owner", error, "postgres"))
        << error;
    std::string other = server_;
    other.replace(other.rfind("/zepra"), 6, "/other");
    EXPECT_FALSE(InitTeamServer(other, message));
    EXPECT_NE(message.find("may not create"), std::string::npos) << message;

    Station a;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cols"));
    db.setDatabaseName(a.path());
    ASSERT_TRUE(db.open());
    for (const std::string& table : kTables) {
        QSqlQuery query(db);
        query.exec(QString::fromStdString("PRAGMA table_info(" + table + ")"));
        while (query.next()) {
            const std::string column = query.value(1).toString().toStdString();
            EXPECT_EQ(cluster_.value("SELECT COUNT(*) FROM information_schema.columns WHERE"
                                     " table_name = '" +
                                     table + "' AND column_name = '" + column + "'"),
                      "1")
                << table << "." << column;
        }
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("cols"));
}

// What goes wrong on the way to the server is one line on standard error from zepra-cli
// archive sync (exit 5), said again by archive status, and the station's archive is untouched.
struct Failure {
    const char* name;
    const char* expected;  // part of the message
};

class SyncFailureTest : public TeamServerTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(SyncFailureTest, OneClearMessageAndTheArchiveUntouched) {
    Station a;
    Job job{"", "Deck", "", "", "", "", ""};
    ASSERT_EQ(a.archive().addJob(job), "");
    a.store(MakeRecord(9, 100), job.id);
    const QByteArray before = a.contents();
    std::string server = server_;
    const std::string name = GetParam().name;
    std::string error;
    if (name == "WrongPassword") {
        QFile file(cluster_.passwordFile());
        ASSERT_TRUE(file.remove());
        cluster_.setPassword("station1", "not-the-password");
    } else if (name == "UnreachableHost") {
        server = "postgresql://station1@127.0.0.1:1/zepra?connect_timeout=5";
    } else if (name == "NewerServer") {
        ASSERT_TRUE(cluster_.sql("INSERT INTO schema_version VALUES (2, 0)", error)) << error;
    } else if (name == "PasswordInTheName") {
        server = "postgresql://station1:station1-secret@127.0.0.1/zepra";
    }
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEPRA_ARCHIVE"), a.path());
    env.insert(QStringLiteral("ZEPRA_ARCHIVE_SERVER"), QString::fromStdString(server));
    env.insert(QStringLiteral("PGPASSFILE"), cluster_.passwordFile());
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(ZEPRA_CLI_PATH), {QStringLiteral("archive"), QStringLiteral("sync")});
    ASSERT_TRUE(cli.waitForFinished(60'000));
    EXPECT_EQ(cli.exitCode(), 5);
    const QString messages = QString::fromLocal8Bit(cli.readAllStandardError());
    EXPECT_EQ(messages.count(QLatin1Char('\n')), 1) << messages.toStdString();
    EXPECT_TRUE(messages.contains(QString::fromUtf8(GetParam().expected)))
        << messages.toStdString();
    EXPECT_FALSE(messages.contains(QStringLiteral("secret"))) << messages.toStdString();

    EXPECT_EQ(a.contents(), before);
    EXPECT_EQ(serverCount("records"), 0);
    cli.start(QStringLiteral(ZEPRA_CLI_PATH),
              {QStringLiteral("archive"), QStringLiteral("status")});
    ASSERT_TRUE(cli.waitForFinished(60'000));
    EXPECT_EQ(cli.exitCode(), 1);
    const QString status = QString::fromLocal8Bit(cli.readAllStandardOutput());
    EXPECT_TRUE(status.contains(QStringLiteral("Records waiting: 1 (3 rows in all)")))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QString::fromUtf8(GetParam().expected))) << status.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SyncFailureTest,
    ::testing::Values(Failure{"WrongPassword", "password authentication failed"},
                      // libpq's own words follow the desktop's language: only ours are fixed.
                      Failure{"UnreachableHost", "Cannot connect to the team server: "},
                      Failure{"NewerServer", "newer version (schema 2"},
                      Failure{"PasswordInTheName", "keep it in ~/.pgpass"}),
    [](const ::testing::TestParamInfo<Failure>& failure) {
        return std::string(failure.param.name);
    });

}  // namespace
}  // namespace zepra::archive
