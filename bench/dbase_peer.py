# The table benchmark's work done with python-dbf, row by row as a script does it: an index on
# the number, kept up to date by each of 100,000 appends, 100,000 searches in the same
# scattered order through the index, a full scan in index order.
import sys, dbf
n = 100000
t = dbf.Table('PEER.DBF', 'NR N(8,0); NAME C(20)', dbf_type='db3')
t.open(dbf.READ_WRITE)
# Every append updates the index from here on; a record is indexed once its number is in.
index = t.create_index(lambda rec: dbf.DoNotIndex if rec.nr is None else rec.nr)
for i in range(n):
    t.append((i * 7919 % 100003, 'Kunde'))
found = sum(1 for i in range(n) if index.search(match=(i * 7919 % 100003,)))
seen = sum(1 for _ in index)
t.close()
sys.exit(0 if found == n and seen == n else 3)
