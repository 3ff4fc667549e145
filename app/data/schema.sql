-- The schedule database draft.dat. The build makes the template from this file.
--
-- Column forms, kept as the Jet engine of the Windows edition had them:
--   AutoNumber  INTEGER PRIMARY KEY AUTOINCREMENT (ids are never reused)
--   Long        INTEGER
--   Text(n)     VARCHAR(n), its width held by a CHECK since SQLite ignores it
--   Memo        TEXT
--   Yes/No      BOOLEAN NOT NULL DEFAULT 0, holding -1 (true) or 0: statements
--               compare with -1 ("where txtplay=-1")
--   Date/Time   DATETIME holding the text "yyyy-mm-dd" (or "yyyy-mm-dd hh:nn:ss")

PRAGMA foreign_keys = OFF;
BEGIN;

-- Timetables; the main window lists them by id.
CREATE TABLE scheduling (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  scheduling VARCHAR(50) CHECK (length(scheduling) <= 50)
);

-- Bell entries, linked to their timetable by its name.
CREATE TABLE sch_det (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  no         INTEGER,
  name       VARCHAR(50)  CHECK (length(name) <= 50),
  memofile   TEXT,
  filepath   VARCHAR(150) CHECK (length(filepath) <= 150),
  playtime   VARCHAR(8)   CHECK (length(playtime) <= 8),
  endtime    VARCHAR(8)   CHECK (length(endtime) <= 8),
  Monday     BOOLEAN NOT NULL DEFAULT 0 CHECK (Monday IN (-1, 0)),
  Tuesday    BOOLEAN NOT NULL DEFAULT 0 CHECK (Tuesday IN (-1, 0)),
  Wednesday  BOOLEAN NOT NULL DEFAULT 0 CHECK (Wednesday IN (-1, 0)),
  Thursday   BOOLEAN NOT NULL DEFAULT 0 CHECK (Thursday IN (-1, 0)),
  Friday     BOOLEAN NOT NULL DEFAULT 0 CHECK (Friday IN (-1, 0)),
  Saturday   BOOLEAN NOT NULL DEFAULT 0 CHECK (Saturday IN (-1, 0)),
  Sunday     BOOLEAN NOT NULL DEFAULT 0 CHECK (Sunday IN (-1, 0)),
  txtplay    BOOLEAN NOT NULL DEFAULT 0 CHECK (txtplay IN (-1, 0)),
  isstop     BOOLEAN NOT NULL DEFAULT 0 CHECK (isstop IN (-1, 0)),
  dumpplay   BOOLEAN NOT NULL DEFAULT 0 CHECK (dumpplay IN (-1, 0)),
  playmodel  VARCHAR(10)  CHECK (length(playmodel) <= 10),
  stoptime   INTEGER,
  txttimes   INTEGER,
  playstatus VARCHAR(10)  CHECK (length(playstatus) <= 10),
  scheduling VARCHAR(50)  CHECK (length(scheduling) <= 50),
  weather    VARCHAR(10)  CHECK (length(weather) <= 10),
  voice      INTEGER
);

-- Dates without bells.
CREATE TABLE holiday (
  id     INTEGER PRIMARY KEY AUTOINCREMENT,
  date   DATETIME,
  txt    BOOLEAN NOT NULL DEFAULT 0 CHECK (txt IN (-1, 0)),
  mp3    BOOLEAN NOT NULL DEFAULT 0 CHECK (mp3 IN (-1, 0)),
  remark VARCHAR(50) CHECK (length(remark) <= 50)
);

-- Dates that ring another weekday's entries.
CREATE TABLE playweek (
  id       INTEGER PRIMARY KEY AUTOINCREMENT,
  pdate    DATETIME NOT NULL,
  playweek VARCHAR(10) NOT NULL CHECK (length(playweek) <= 10)
);

-- The music list.
CREATE TABLE filelist (
  id       INTEGER PRIMARY KEY AUTOINCREMENT,
  filename VARCHAR(30)  CHECK (length(filename) <= 30),
  filepath VARCHAR(120) CHECK (length(filepath) <= 120)
);

-- Tips.
CREATE TABLE reminder (
  id     INTEGER PRIMARY KEY AUTOINCREMENT,
  remark TEXT
);

-- Legacy text-reading entries: the columns of sch_det without voice.
CREATE TABLE draft (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  no         INTEGER,
  name       VARCHAR(50)  CHECK (length(name) <= 50),
  memofile   TEXT,
  filepath   VARCHAR(150) CHECK (length(filepath) <= 150),
  playtime   VARCHAR(8)   CHECK (length(playtime) <= 8),
  endtime    VARCHAR(8)   CHECK (length(endtime) <= 8),
  Monday     BOOLEAN NOT NULL DEFAULT 0 CHECK (Monday IN (-1, 0)),
  Tuesday    BOOLEAN NOT NULL DEFAULT 0 CHECK (Tuesday IN (-1, 0)),
  Wednesday  BOOLEAN NOT NULL DEFAULT 0 CHECK (Wednesday IN (-1, 0)),
  Thursday   BOOLEAN NOT NULL DEFAULT 0 CHECK (Thursday IN (-1, 0)),
  Friday     BOOLEAN NOT NULL DEFAULT 0 CHECK (Friday IN (-1, 0)),
  Saturday   BOOLEAN NOT NULL DEFAULT 0 CHECK (Saturday IN (-1, 0)),
  Sunday     BOOLEAN NOT NULL DEFAULT 0 CHECK (Sunday IN (-1, 0)),
  txtplay    BOOLEAN NOT NULL DEFAULT 0 CHECK (txtplay IN (-1, 0)),
  isstop     BOOLEAN NOT NULL DEFAULT 0 CHECK (isstop IN (-1, 0)),
  dumpplay   BOOLEAN NOT NULL DEFAULT 0 CHECK (dumpplay IN (-1, 0)),
  playmodel  VARCHAR(10)  CHECK (length(playmodel) <= 10),
  stoptime   INTEGER,
  txttimes   INTEGER,
  playstatus VARCHAR(10)  CHECK (length(playstatus) <= 10),
  scheduling VARCHAR(50)  CHECK (length(scheduling) <= 50),
  weather    VARCHAR(10)  CHECK (length(weather) <= 10)
);

CREATE TABLE history (
  id       INTEGER PRIMARY KEY AUTOINCREMENT,
  filename VARCHAR(200) CHECK (length(filename) <= 200),
  orderno  INTEGER,
  opendate DATETIME
);

-- The bell log: each bell the trigger loop rang, failed to ring or kept
-- silent on purpose, so a caretaker can see whether and why it rang. Not a
-- table of the Windows edition; the data module adds it to older files.
-- day "yyyy-mm-dd", time and start "hh:nn:ss", entry the sch_det id as text,
-- outcome and reason the numbers of BellRecord.
CREATE TABLE belllog (
  id        INTEGER PRIMARY KEY AUTOINCREMENT,
  day       TEXT NOT NULL,
  time      TEXT NOT NULL,
  timetable TEXT,
  subject   TEXT,
  target    TEXT,
  entry     TEXT,
  start     TEXT,
  outcome   INTEGER NOT NULL,
  reason    INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX belllog_day ON belllog (day);

INSERT INTO scheduling (id, scheduling) VALUES (1, '夏季作息时间');
INSERT INTO scheduling (id, scheduling) VALUES (2, '冬季作息时间');
INSERT INTO scheduling (id, scheduling) VALUES (3, '考试时间表');

COMMIT;
