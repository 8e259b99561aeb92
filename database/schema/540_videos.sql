-- The club's class videos: categories (VCAT_ACCES -1: only members holding a subscription listed
-- in VIDEO_CATEGORIE_ACCES may open them), the videos themselves, which kiosks show which videos
-- (a kiosk with no BORNE_VIDEO row shows them all), the videos planned on a kiosk's second screen
-- and the advertising pictures that screen shows between videos.

CREATE TABLE VIDEO_CATEGORIE (
  VCAT_ID                       BIGINT NOT NULL,
  VCAT_LIBELLE                  VARCHAR(100),
  VCAT_ACCES                    SMALLINT DEFAULT 0,
  VCAT_DESCRIPTION              VARCHAR(2000),
  VCAT_PHOTO                    BLOB SUB_TYPE BINARY,
  VCAT_PHOTO_EXTENSION          VARCHAR(10),
  CONSTRAINT PK_VIDEO_CATEGORIE PRIMARY KEY (VCAT_ID)
);

CREATE TABLE VIDEO_CATEGORIE_ACCES (
  VCAC_ID                       BIGINT NOT NULL,
  VCAC_IDVCAT                   BIGINT NOT NULL,
  VCAC_IDART                    BIGINT NOT NULL,
  CONSTRAINT PK_VIDEO_CATEGORIE_ACCES PRIMARY KEY (VCAC_ID),
  CONSTRAINT FK_VCAC_IDVCAT FOREIGN KEY (VCAC_IDVCAT) REFERENCES VIDEO_CATEGORIE (VCAT_ID) ON DELETE CASCADE
);
CREATE INDEX IX_VCAC_IDVCAT ON VIDEO_CATEGORIE_ACCES (VCAC_IDVCAT);

-- VIDE_DUREE: the length as a time of day. VIDE_FICHIER: a file (a bare name is looked up in the
-- kiosk's film folder) or, for provider 4, the address of a streamed video. VIDE_FOURNISSEUR:
-- 0 and 1 played by the screen itself (0 with a countdown of the time left), 2 the club's
-- class-video player, 3 an encrypted file, 4 streamed. VIDE_VOLUME 0-100, 0 meaning 100.
CREATE TABLE VIDEO (
  VIDE_ID                       BIGINT NOT NULL,
  VIDE_IDVCAT                   BIGINT,
  VIDE_LIBELLE                  VARCHAR(100),
  VIDE_IMAGE                    BLOB SUB_TYPE BINARY,
  VIDE_DUREE                    TIME,
  VIDE_DESCRIPTION              VARCHAR(2000),
  VIDE_INTERVENANT              VARCHAR(100),
  VIDE_FICHIER                  VARCHAR(500),
  VIDE_FOURNISSEUR              INTEGER DEFAULT 0,
  VIDE_VOLUME                   INTEGER DEFAULT 0,
  VIDE_FOURNISSEUR_NOM          VARCHAR(100),
  VIDE_NIVEAU                   INTEGER DEFAULT 0,
  VIDE_LANGUE                   VARCHAR(10),
  VIDE_CIBLE                    INTEGER DEFAULT 0,
  VIDE_ACTIVATION               DATE,
  VIDE_EXPIRATION               DATE,
  CONSTRAINT PK_VIDEO PRIMARY KEY (VIDE_ID),
  CONSTRAINT FK_VIDE_IDVCAT FOREIGN KEY (VIDE_IDVCAT) REFERENCES VIDEO_CATEGORIE (VCAT_ID)
);
CREATE INDEX IX_VIDE_IDVCAT ON VIDEO (VIDE_IDVCAT);

CREATE TABLE BORNE_VIDEO (
  BVID_ID                       BIGINT NOT NULL,
  BVID_IDBINT                   BIGINT NOT NULL,
  BVID_IDVIDE                   BIGINT NOT NULL,
  CONSTRAINT PK_BORNE_VIDEO PRIMARY KEY (BVID_ID),
  CONSTRAINT FK_BVID_IDVIDE FOREIGN KEY (BVID_IDVIDE) REFERENCES VIDEO (VIDE_ID) ON DELETE CASCADE
);
CREATE INDEX IX_BVID_IDBINT ON BORNE_VIDEO (BVID_IDBINT);
CREATE INDEX IX_BVID_IDVIDE ON BORNE_VIDEO (BVID_IDVIDE);

-- BVPL_JOUR: the weekdays as bits, Monday 1, Tuesday 2, Wednesday 4 ... Sunday 64.
CREATE TABLE BORNE_VIDEO_PLANNING (
  BVPL_ID                       BIGINT NOT NULL,
  BVPL_IDBINT                   BIGINT NOT NULL,
  BVPL_IDVIDE                   BIGINT NOT NULL,
  BVPL_JOUR                     INTEGER NOT NULL,
  BVPL_HEURE                    TIME NOT NULL,
  CONSTRAINT PK_BORNE_VIDEO_PLANNING PRIMARY KEY (BVPL_ID),
  CONSTRAINT FK_BVPL_IDVIDE FOREIGN KEY (BVPL_IDVIDE) REFERENCES VIDEO (VIDE_ID) ON DELETE CASCADE
);
CREATE INDEX IX_BVPL_IDBINT ON BORNE_VIDEO_PLANNING (BVPL_IDBINT, BVPL_JOUR);

-- PUB_TYPE 1: a picture of the second screen, shown PUB_TEMPS (its time of day) long, in
-- PUB_ORDRE, from PUB_ACTIVATION to PUB_EXPIRATION (open when NULL), for the centre that made it.
CREATE TABLE PUBLICITE (
  PUB_ID                        BIGINT NOT NULL,
  PUB_TYPE                      INTEGER DEFAULT 1,
  PUB_LIBELLE                   VARCHAR(100),
  PUB_IMAGE                     BLOB SUB_TYPE BINARY,
  PUB_IMAGE_EXTENSION           VARCHAR(10),
  PUB_TEMPS                     TIME,
  PUB_ORDRE                     INTEGER DEFAULT 0,
  PUB_ACTIVATION                DATE,
  PUB_EXPIRATION                DATE,
  PUB_CREATION_IDCTR            INTEGER,
  CONSTRAINT PK_PUBLICITE PRIMARY KEY (PUB_ID)
);
CREATE INDEX IX_PUB_IDCTR ON PUBLICITE (PUB_CREATION_IDCTR, PUB_TYPE);

COMMIT;
