#pragma once
// The throw-away PostgreSQL cluster that ./test.sh starts (CALDORA_TEST_PG), and databases on it.
#include "companydb/dialect.h"

#include <QString>
#include <gtest/gtest.h>

// The cluster's address ("postgresql://caldora@/postgres?host=...&port=..."), or empty.
QString testPostgres();

// The address of a database of the cluster.
QString postgresAddress(const QString& database);

// Runs statements on the cluster's maintenance database as its administrator; false with the
// message in *error when one fails.
bool postgresAdmin(const QStringList& statements, QString* error = nullptr);
// The same on one database of the cluster, on a connection of its own that stays open (so a
// transaction begun there holds its locks) until postgresAdminClose.
bool postgresAdminOn(const QString& database, const QStringList& statements, QString* error = nullptr);
void postgresAdminClose(const QString& database);
// The name of the database of an address.
QString postgresDatabase(const QString& address);

// What a demo template made now holds, for its name: the day the demo is made for (a run that goes
// past midnight needs another), the schema version, and the build of the company database that
// makes it (a template kept from an earlier build is not used).
QString demoTemplateTag();

// A fresh database on the cluster, copied from a template with the demo company that the first test
// process to need it makes, once per run, day and schema version, and every other process copies.
// Returns its address, or empty with a message.
QString freshPostgresCompany(QString* error);
// Drops a database made by freshPostgresCompany.
void dropPostgresCompany(const QString& address);

// In a test's SetUp or body: skips the test with a notice when there is no cluster, and fails it
// instead when CI is set.
#define REQUIRE_POSTGRES()                                                                                              \
    do {                                                                                                               \
        if (testPostgres().isEmpty()) {                                                                                \
            if (!qEnvironmentVariableIsEmpty("CI"))                                                                    \
                FAIL() << "CI: no hay PostgreSQL de prueba (CALDORA_TEST_PG); ./test.sh lo inicia";                    \
            GTEST_SKIP() << "Sin PostgreSQL de prueba (CALDORA_TEST_PG no está definido; ./test.sh lo inicia)";         \
        }                                                                                                              \
    } while (0)

// Names the back-ends in test names: .../SQLite, .../PostgreSQL.
std::string backendName(const ::testing::TestParamInfo<cdb::Backend>& info);
