-- The table benchmark's work done with SQLite: 100,000 inserts into a table with an index,
-- 100,000 lookups in the same scattered order, a full scan in index order.
PRAGMA journal_mode = OFF;
PRAGMA synchronous = OFF;
CREATE TABLE kunden (nr INTEGER, name TEXT);
CREATE INDEX kunden_nr ON kunden (nr);
WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < 99999)
INSERT INTO kunden SELECT i * 7919 % 100003, 'Kunde' FROM s;
WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < 99999)
SELECT count(*) FROM s WHERE EXISTS (SELECT 1 FROM kunden WHERE nr = i * 7919 % 100003);
SELECT count(*) FROM (SELECT nr FROM kunden INDEXED BY kunden_nr ORDER BY nr);
