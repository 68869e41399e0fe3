-- The administration database: four tables, created once by the build (as an installer would).
-- Relations between the tables are kept by the program, not declared.
-- The file is built in steps; each ends by setting user_version to its number. A new file runs
-- them all; a file of an earlier release runs, when it is opened, the steps after its own.
-- Steps are never edited once released: a change is a new step. A step may add columns that
-- a table stores only at its end: the repair reads a table whose entry in a damaged file no
-- longer parses through the table's current definition.

-- ---- Step 1 ----
PRAGMA application_id = 1414682188;  -- 0x5452564C "TRVL": marks our files

CREATE TABLE clubs (
    ClubID   INTEGER PRIMARY KEY AUTOINCREMENT,
    ClubName TEXT COLLATE NOCASE
);

CREATE TABLE flyerlist (
    FlyerID      INTEGER PRIMARY KEY AUTOINCREMENT,
    ClubID       INTEGER,
    Name         TEXT COLLATE NOCASE,
    Address      TEXT COLLATE NOCASE,
    CityStateZip TEXT COLLATE NOCASE,
    email        TEXT COLLATE NOCASE,
    Phone        TEXT COLLATE NOCASE,
    Longitude    TEXT COLLATE NOCASE,
    Latitude     TEXT COLLATE NOCASE
);

CREATE TABLE birds (
    BirdFlyerID INTEGER,
    NatOrg      TEXT COLLATE NOCASE,
    HatchYr     TEXT COLLATE NOCASE,
    clubletters TEXT COLLATE NOCASE,
    bnumber     TEXT COLLATE NOCASE,
    sex         TEXT COLLATE NOCASE,
    elecnumber  TEXT COLLATE NOCASE,
    color       TEXT COLLATE NOCASE,
    type        TEXT COLLATE NOCASE
);

CREATE TABLE orte (
    racenum  TEXT COLLATE NOCASE,
    racedate TEXT COLLATE NOCASE,
    racename TEXT COLLATE NOCASE,
    racetype TEXT COLLATE NOCASE
);

-- A concatenation compares with the binary collation unless the expression itself says
-- NOCASE; each index below is on the exact expression the look-ups use, or it is not used.
-- Names are compared without trailing blanks (imported names are blank-filled to 20).
CREATE INDEX clubs_name ON clubs (rtrim(ClubName) COLLATE NOCASE);
CREATE INDEX flyerlist_name ON flyerlist (Name);
CREATE INDEX flyerlist_name_trimmed ON flyerlist (rtrim(Name) COLLATE NOCASE);
CREATE INDEX flyerlist_club_flyer ON flyerlist ((ClubID || FlyerID) COLLATE NOCASE);
CREATE INDEX birds_flyer ON birds (BirdFlyerID);
CREATE INDEX birds_band ON birds ((NatOrg || HatchYr || clubletters || bnumber) COLLATE NOCASE);
CREATE INDEX birds_flyer_band
    ON birds ((BirdFlyerID || NatOrg || HatchYr || clubletters || bnumber) COLLATE NOCASE);
CREATE INDEX birds_club_band ON birds ((clubletters || bnumber) COLLATE NOCASE);
CREATE INDEX birds_elecnumber ON birds (elecnumber);
PRAGMA user_version = 1;

-- ---- Step 2: names fold the letters of all Latin-1, the clock's character set ----
-- NOCASE, LIKE and lower() fold A-Z only. Each name gets a key column: the name without
-- trailing blanks, lower-cased, with every upper-case Latin-1 letter (192-222 but 215, the
-- multiplication sign) replaced by its lower-case letter 32 above. 223 and 255 are lower-case
-- letters without an upper case in Latin-1 and stay as they are. The keys are made of the
-- engine's own functions, so any program that opens the file keeps them right; two columns,
-- as the engine's parser takes about 28 nested calls at most. The program folds the text it
-- looks for the same way (foldName) and compares it with the key: equality and prefix ranges
-- use the key's index.
DROP INDEX IF EXISTS clubs_name;
DROP INDEX IF EXISTS flyerlist_name;
DROP INDEX IF EXISTS flyerlist_name_trimmed;
ALTER TABLE clubs ADD COLUMN ClubNameKeyPart TEXT GENERATED ALWAYS AS (
        replace(replace(replace(replace(replace(replace(replace(replace(
        replace(replace(replace(replace(replace(replace(replace(replace(lower(rtrim(ClubName)),
        char(192), char(224)), char(193), char(225)), char(194), char(226)), char(195), char(227)),
        char(196), char(228)), char(197), char(229)), char(198), char(230)), char(199), char(231)),
        char(200), char(232)), char(201), char(233)), char(202), char(234)), char(203), char(235)),
        char(204), char(236)), char(205), char(237)), char(206), char(238)), char(207), char(239))
    ) VIRTUAL;
ALTER TABLE clubs ADD COLUMN ClubNameKey TEXT GENERATED ALWAYS AS (
        replace(replace(replace(replace(replace(replace(replace(replace(
        replace(replace(replace(replace(replace(replace(ClubNameKeyPart,
        char(208), char(240)), char(209), char(241)), char(210), char(242)), char(211), char(243)),
        char(212), char(244)), char(213), char(245)), char(214), char(246)), char(216), char(248)),
        char(217), char(249)), char(218), char(250)), char(219), char(251)), char(220), char(252)),
        char(221), char(253)), char(222), char(254))
    ) VIRTUAL;
ALTER TABLE flyerlist ADD COLUMN NameKeyPart TEXT GENERATED ALWAYS AS (
        replace(replace(replace(replace(replace(replace(replace(replace(
        replace(replace(replace(replace(replace(replace(replace(replace(lower(rtrim(Name)),
        char(192), char(224)), char(193), char(225)), char(194), char(226)), char(195), char(227)),
        char(196), char(228)), char(197), char(229)), char(198), char(230)), char(199), char(231)),
        char(200), char(232)), char(201), char(233)), char(202), char(234)), char(203), char(235)),
        char(204), char(236)), char(205), char(237)), char(206), char(238)), char(207), char(239))
    ) VIRTUAL;
ALTER TABLE flyerlist ADD COLUMN NameKey TEXT GENERATED ALWAYS AS (
        replace(replace(replace(replace(replace(replace(replace(replace(
        replace(replace(replace(replace(replace(replace(NameKeyPart,
        char(208), char(240)), char(209), char(241)), char(210), char(242)), char(211), char(243)),
        char(212), char(244)), char(213), char(245)), char(214), char(246)), char(216), char(248)),
        char(217), char(249)), char(218), char(250)), char(219), char(251)), char(220), char(252)),
        char(221), char(253)), char(222), char(254))
    ) VIRTUAL;
CREATE INDEX clubs_name_key ON clubs (ClubNameKey);
CREATE INDEX flyerlist_name_key ON flyerlist (NameKey);
PRAGMA user_version = 2;

-- ---- Step 3: only the indexes that look-ups use ----
-- Every bird is found by its whole band, by its flyer or by its ring, and every flyer by his
-- number or name. The other indexes were kept up on each write, checked on each compaction
-- and made up a third of a club's file, and no look-up used them.
DROP INDEX IF EXISTS birds_flyer_band;
DROP INDEX IF EXISTS birds_club_band;
DROP INDEX IF EXISTS flyerlist_club_flyer;
PRAGMA user_version = 3;

-- ---- Step 4: band keys fold the letters of all Latin-1, as names do ----
-- A band typed in the bird window is stored in capitals, one imported from a DOS file as the
-- file has it: "ABÉ" and "abé" are one band, which NOCASE (A-Z only) does not see. Each band
-- gets a key folded as the name keys are, without trimming (blanks belong to a band), and the
-- band look-ups' index moves onto it under its old name. Stored values stay as they are.
-- Almost every band is plain ASCII, for which lower() is the whole fold: only the others take
-- the chain of replacements, which every write and every integrity check would otherwise
-- run for each bird (500,000 birds: 2.7 s of the chain against 0.7 s with the test).
DROP INDEX IF EXISTS birds_band;
ALTER TABLE birds ADD COLUMN BandKeyPart TEXT GENERATED ALWAYS AS (
        CASE WHEN (NatOrg || HatchYr || clubletters || bnumber) GLOB '*[^ -~]*' THEN
        replace(replace(replace(replace(replace(replace(replace(replace(
        replace(replace(replace(replace(replace(replace(replace(replace(
        lower(NatOrg || HatchYr || clubletters || bnumber),
        char(192), char(224)), char(193), char(225)), char(194), char(226)), char(195), char(227)),
        char(196), char(228)), char(197), char(229)), char(198), char(230)), char(199), char(231)),
        char(200), char(232)), char(201), char(233)), char(202), char(234)), char(203), char(235)),
        char(204), char(236)), char(205), char(237)), char(206), char(238)), char(207), char(239))
        END
    ) VIRTUAL;
ALTER TABLE birds ADD COLUMN BandKey TEXT GENERATED ALWAYS AS (
        CASE WHEN BandKeyPart IS NULL THEN lower(NatOrg || HatchYr || clubletters || bnumber) ELSE
        replace(replace(replace(replace(replace(replace(replace(replace(
        replace(replace(replace(replace(replace(replace(BandKeyPart,
        char(208), char(240)), char(209), char(241)), char(210), char(242)), char(211), char(243)),
        char(212), char(244)), char(213), char(245)), char(214), char(246)), char(216), char(248)),
        char(217), char(249)), char(218), char(250)), char(219), char(251)), char(220), char(252)),
        char(221), char(253)), char(222), char(254))
        END
    ) VIRTUAL;
CREATE INDEX birds_band ON birds (BandKey);
PRAGMA user_version = 4;

-- ---- Step 5: where the lofts and the release sites are ----
-- Two tables of their own beside the four, whose columns stay as they are. A loft is his
-- flyer's (one row per FlyerID); a site is known by the liberation point's name as race
-- headers carry it, compared as names are: one key per name, folded as in step 2, and unique.
-- The text is kept as the user typed it, the decimal degrees beside it.
CREATE TABLE loft_positions (
    FlyerID       INTEGER PRIMARY KEY,
    LatitudeText  TEXT,
    LongitudeText TEXT,
    Latitude      REAL,
    Longitude     REAL
);

CREATE TABLE site_positions (
    SiteName      TEXT COLLATE NOCASE,
    LatitudeText  TEXT,
    LongitudeText TEXT,
    Latitude      REAL,
    Longitude     REAL,
    SiteNameKeyPart TEXT GENERATED ALWAYS AS (
        replace(replace(replace(replace(replace(replace(replace(replace(
        replace(replace(replace(replace(replace(replace(replace(replace(lower(rtrim(SiteName)),
        char(192), char(224)), char(193), char(225)), char(194), char(226)), char(195), char(227)),
        char(196), char(228)), char(197), char(229)), char(198), char(230)), char(199), char(231)),
        char(200), char(232)), char(201), char(233)), char(202), char(234)), char(203), char(235)),
        char(204), char(236)), char(205), char(237)), char(206), char(238)), char(207), char(239))
    ) VIRTUAL,
    SiteNameKey TEXT GENERATED ALWAYS AS (
        replace(replace(replace(replace(replace(replace(replace(replace(
        replace(replace(replace(replace(replace(replace(SiteNameKeyPart,
        char(208), char(240)), char(209), char(241)), char(210), char(242)), char(211), char(243)),
        char(212), char(244)), char(213), char(245)), char(214), char(246)), char(216), char(248)),
        char(217), char(249)), char(218), char(250)), char(219), char(251)), char(220), char(252)),
        char(221), char(253)), char(222), char(254))
    ) VIRTUAL
);
CREATE UNIQUE INDEX site_positions_name_key ON site_positions (SiteNameKey);
PRAGMA user_version = 5;
