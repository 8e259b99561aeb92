-- The interactive kiosks: one configuration row per kiosk (or per group of kiosks), found by the
-- addresses or machine names listed in BINT_ADRESSE_IP (a free text); a row without addresses
-- applies to every other kiosk. Boolean columns hold -1 (true) or 0 (false).
CREATE TABLE BORNE_INTERACTIVE (
  BINT_ID                       BIGINT NOT NULL,
  BINT_LIBELLE                  VARCHAR(100),
  BINT_ADRESSE_IP               VARCHAR(1000),
  BINT_LANGUE                   INTEGER DEFAULT 12,
  BINT_STYLE                    BLOB SUB_TYPE TEXT,
  BINT_IMPRESSION               SMALLINT DEFAULT 0,
  BINT_PLANNING                 SMALLINT DEFAULT 0,
  BINT_VIDEO                    SMALLINT DEFAULT 0,
  BINT_FICHE                    SMALLINT DEFAULT 0,
  BINT_RECHERCHE_MUSCLE         SMALLINT DEFAULT 0,
  BINT_RECHERCHE_NUMERO         SMALLINT DEFAULT 0,
  -- seconds: a video's pause before it starts, the idle time before the kiosk goes home
  BINT_DELAIFILM                INTEGER DEFAULT 0,
  BINT_DELAI                    INTEGER DEFAULT 60,
  BINT_IDEMP                    BIGINT,
  BINT_DOSSIER_FILMS            VARCHAR(255),
  BINT_DOSSIER_EXERCICE         VARCHAR(255),
  BINT_LOGO                     BLOB SUB_TYPE BINARY,
  BINT_FOND                     BLOB SUB_TYPE BINARY,
  BINT_COACH                    SMALLINT DEFAULT 0,
  BINT_GESTION_VIDEO            INTEGER DEFAULT 0,
  BINT_MILLS_LOGIN              VARCHAR(100),
  BINT_MILLS_MOT                VARCHAR(100),
  BINT_MILLS_LECTEUR            VARCHAR(255),
  BINT_MILLS_CONFIGURATION      VARCHAR(255),
  BINT_LOGIN                    SMALLINT DEFAULT -1,
  -- days of planning shown; 0 means a week
  BINT_JOUR_PLANNING            INTEGER DEFAULT 0,
  CONSTRAINT PK_BORNE_INTERACTIVE PRIMARY KEY (BINT_ID)
);

-- What the kiosks were used for: one row per command of interest, with the kiosk's name.
CREATE TABLE BORNE_UTILISATION (
  BUTI_ID                       BIGINT NOT NULL,
  BUTI_BORNE                    VARCHAR(100),
  BUTI_FONCTION                 INTEGER,
  BUTI_DETAIL                   VARCHAR(1000),
  BUTI_DATE                     TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  CONSTRAINT PK_BORNE_UTILISATION PRIMARY KEY (BUTI_ID)
);
CREATE INDEX IX_BUTI_DATE ON BORNE_UTILISATION (BUTI_DATE);

COMMIT;
