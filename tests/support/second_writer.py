"""Another program on a Kestavo database, as any SQLite tool would be: it prints "ready" once it
holds its lock, and lets go (rolling back) when its standard input closes, or after the seconds
given as its third argument.

  spill      a write transaction that renames every trip and adds many through a one-page cache, so that changed
             pages reach the database file before the commit that never comes
  exclusive  BEGIN EXCLUSIVE without a write
  read       a read transaction (a shared lock)
  reserved   a write transaction whose change is still in its cache (a reserved lock)
  wal        write-ahead mode, a committed trip "Wal row" whose pages are not yet written back
  killed     the spilled write of "spill", then the program ends at once: its hot journal stays
"""
import os
import sqlite3
import sys
import time

path, mode = sys.argv[1], sys.argv[2]
db = sqlite3.connect(path, isolation_level=None, timeout=10)
if mode == "read":
    db.execute("BEGIN")
    db.execute("select count(*) from Trips").fetchone()
elif mode == "reserved":
    db.execute("BEGIN IMMEDIATE")
    db.execute("update Trips set name = 'Uncommitted ' || name")
elif mode == "wal":
    db.execute("PRAGMA journal_mode = WAL")
    db.execute("PRAGMA wal_autocheckpoint = 0")
    db.execute("insert into Trips( name ) values( 'Wal row' )")
elif mode in ("spill", "killed"):
    db.execute("PRAGMA cache_size = 1")
    db.execute("BEGIN")
    db.execute("update Trips set name = 'Uncommitted ' || name")
    db.execute("insert into Trips( name ) with recursive n( i ) as ( select 1 union all select i + 1 "
               "from n where i < 3000 ) select 'Uncommitted ' || i from n")
    # Enough further pages that the trips' pages leave the cache for the file.
    db.execute("create table Scratch( data blob )")
    db.execute("insert into Scratch with recursive n( i ) as ( select 1 union all select i + 1 "
               "from n where i < 2000 ) select randomblob( 1000 ) from n")
else:
    db.execute("BEGIN EXCLUSIVE")
print("ready", flush=True)
if mode == "killed":
    os._exit(0)
if len(sys.argv) > 3:
    time.sleep(float(sys.argv[3]))
else:
    sys.stdin.read()
if db.in_transaction:
    db.execute("ROLLBACK")
db.close()
