-- The administration database: four tables, created once by the build (as an installer would).
-- Relations between the tables are kept by the program, not declared.
PRAGMA application_id = 1414682188;  -- 0x5452564C "TRVL": marks our files
PRAGMA user_version = 1;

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
