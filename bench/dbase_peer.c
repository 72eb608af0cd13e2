/* The table benchmark's work done through SQLite's C API, row by row as a script does it:
 * 100,000 inserts, one prepared INSERT each, into a table with an index on the key, inside
 * one transaction; 100,000 lookups in the same scattered order, one prepared SELECT by key
 * each, reading the row found; a full scan in key order through the index.
 *
 *   cc -O2 dbase_peer.c -lsqlite3 -o dbase_peer && ./dbase_peer peer.db [reads-in-transaction]
 *
 * By default each lookup is a statement of its own, as a script's @DBSEEK is, and SQLite takes
 * and releases its file lock for each; with "reads-in-transaction" the lookups and the scan
 * share one read transaction too, the strictest peer.
 *
 * Exit code 0 when every key was found and every row scanned, 3 when not, 1 on an error. */
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>

enum { count = 100000 };

static int fail(sqlite3* db, const char* what)
{
    fprintf(stderr, "dbase_peer: %s: %s\n", what, sqlite3_errmsg(db));
    sqlite3_close(db);
    return 1;
}

int main(int argc, char** argv)
{
    const char* name = argc > 1 ? argv[1] : "peer.db";
    const int read_transaction = argc > 2 && strcmp(argv[2], "reads-in-transaction") == 0;
    sqlite3* db = NULL;
    if (sqlite3_open(name, &db) != SQLITE_OK)
        return fail(db, "open");
    /* Neither side asks the disk to flush: zorvrun does not call fsync either. */
    if (sqlite3_exec(db,
            "PRAGMA synchronous = OFF;"
            "CREATE TABLE kunden (nr INTEGER, name TEXT);"
            "CREATE INDEX kunden_nr ON kunden (nr);",
            NULL, NULL, NULL)
        != SQLITE_OK)
        return fail(db, "create");

    sqlite3_stmt* insert = NULL;
    if (sqlite3_prepare_v2(db, "INSERT INTO kunden (nr, name) VALUES (?1, ?2)", -1, &insert, NULL) != SQLITE_OK)
        return fail(db, "prepare insert");
    if (sqlite3_exec(db, "BEGIN", NULL, NULL, NULL) != SQLITE_OK)
        return fail(db, "begin");
    for (long i = 0; i < count; ++i) {
        sqlite3_bind_int64(insert, 1, i * 7919 % 100003);
        sqlite3_bind_text(insert, 2, "Kunde", 5, SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            return fail(db, "insert");
        sqlite3_reset(insert);
    }
    if (sqlite3_exec(db, "COMMIT", NULL, NULL, NULL) != SQLITE_OK)
        return fail(db, "commit");
    sqlite3_finalize(insert);

    if (read_transaction && sqlite3_exec(db, "BEGIN", NULL, NULL, NULL) != SQLITE_OK)
        return fail(db, "begin reads");
    sqlite3_stmt* seek = NULL;
    if (sqlite3_prepare_v2(db, "SELECT rowid, name FROM kunden WHERE nr = ?1", -1, &seek, NULL) != SQLITE_OK)
        return fail(db, "prepare select");
    long found = 0;
    for (long i = 0; i < count; ++i) {
        sqlite3_bind_int64(seek, 1, i * 7919 % 100003);
        if (sqlite3_step(seek) == SQLITE_ROW && sqlite3_column_text(seek, 1) != NULL)
            ++found;
        sqlite3_reset(seek);
    }
    sqlite3_finalize(seek);

    sqlite3_stmt* scan = NULL;
    if (sqlite3_prepare_v2(db, "SELECT nr, name FROM kunden INDEXED BY kunden_nr ORDER BY nr", -1, &scan, NULL)
        != SQLITE_OK)
        return fail(db, "prepare scan");
    long seen = 0;
    int rc;
    while ((rc = sqlite3_step(scan)) == SQLITE_ROW)
        if (sqlite3_column_text(scan, 1) != NULL)
            ++seen;
    if (rc != SQLITE_DONE)
        return fail(db, "scan");
    sqlite3_finalize(scan);
    if (read_transaction && sqlite3_exec(db, "COMMIT", NULL, NULL, NULL) != SQLITE_OK)
        return fail(db, "end reads");
    sqlite3_close(db);
    return found == count && seen == count ? 0 : 3;
}
