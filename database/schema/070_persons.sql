-- People of the club beyond their names: civilities, cities, the full member record with its
-- personal code, employees and their rights, photos, measurements, the club's parameter lists
-- and the prospects who registered on the web. Boolean columns hold -1 (true) or 0 (false).

-- CIV_SEXE: 0 man, 1 woman.
CREATE TABLE CIVILITE (
  CIV_ID                        BIGINT NOT NULL,
  CIV_LIBELLE                   VARCHAR(30),
  CIV_SEXE                      INTEGER DEFAULT 0,
  CONSTRAINT PK_CIVILITE PRIMARY KEY (CIV_ID)
);

CREATE TABLE VILLE (
  VIL_ID                        BIGINT NOT NULL,
  VIL_CP                        VARCHAR(10),
  VIL_NOM                       VARCHAR(60),
  VIL_PAYS                      VARCHAR(60),
  VIL_CREATION_IDCTR            INTEGER,
  CONSTRAINT PK_VILLE PRIMARY KEY (VIL_ID)
);
CREATE INDEX IX_VIL_NOM_CP ON VILLE (VIL_NOM, VIL_CP);

-- The member record. CLI_RESERVATION is the personal code of the web space and the kiosks: the
-- MD5 digest of the code as 32 upper-case hexadecimal digits (older records: the code in clear).
-- A recovery token and its expiry are kept while a new code is being chosen.
ALTER TABLE CLIENTS
  ADD CLI_IDCIV                     BIGINT,
  ADD CLI_IDVIL                     BIGINT,
  ADD CLI_PRENOM2                   VARCHAR(60),
  ADD CLI_ADRESSE1                  VARCHAR(100),
  ADD CLI_ADRESSE2                  VARCHAR(100),
  ADD CLI_ADRESSE3                  VARCHAR(100),
  ADD CLI_ADRESSE4                  VARCHAR(100),
  ADD CLI_CONTACT_SMS               INTEGER DEFAULT 0,
  ADD CLI_CONTACT_EMAIL             INTEGER DEFAULT 0,
  ADD CLI_CONTACT_COURRIER          INTEGER DEFAULT 0,
  ADD CLI_CONTACT_TELEPHONE         INTEGER DEFAULT 0,
  ADD CLI_RESERVATION               VARCHAR(50),
  ADD CLI_RECOVER_HASH              VARCHAR(40),
  ADD CLI_RECOVER_EXPIRATION        TIMESTAMP,
  ADD CLI_NUMIDENTITE               VARCHAR(25),
  ADD CLI_NUMTVA                    VARCHAR(30),
  ADD CLI_CENTRE                    INTEGER,
  ADD CLI_NCC                       VARCHAR(20),
  ADD CLI_UTILISATION_DONNEES       SMALLINT DEFAULT 0,
  ADD CLI_UTILISATION_DONNEES_PART  SMALLINT DEFAULT 0;
CREATE INDEX IX_CLI_EMAIL_UPPER ON CLIENTS COMPUTED BY (UPPER(CLI_EMAIL));

-- What a member holds: contracts, subscriptions, session cards. Valid today when begun and not
-- ended (no end: open-ended) and not archived.
ALTER TABLE CLIENTS_ACTIVITE
  ADD ACT_DEBUT                     DATE,
  ADD ACT_FIN                       DATE,
  ADD ACT_ARCHIVE_DATE              TIMESTAMP;
CREATE INDEX IX_ACT_IDCLI ON CLIENTS_ACTIVITE (ACT_IDCLI);

-- Staff. An employee who is also a person of CLIENTS points to it with EMP_IDCLI.
CREATE TABLE EMPLOYE (
  EMP_ID                        BIGINT NOT NULL,
  EMP_IDCLI                     BIGINT,
  EMP_NOM                       VARCHAR(60),
  EMP_PRENOM                    VARCHAR(60),
  EMP_PHOTO                     BLOB SUB_TYPE BINARY,
  EMP_BI_AFFICHER               SMALLINT DEFAULT 0,
  EMP_SORTIE                    DATE,
  CONSTRAINT PK_EMPLOYE PRIMARY KEY (EMP_ID)
);
CREATE INDEX IX_EMP_IDCLI ON EMPLOYE (EMP_IDCLI);

-- Rights of an employee in the club's programs (DLOG_IDDATA: the employee). Categories below 100
-- are those of the web space; a right is a number written as text ("114": the dashboards).
CREATE TABLE DROIT_LOGICIEL (
  DLOG_ID                       BIGINT NOT NULL,
  DLOG_IDDATA                   BIGINT NOT NULL,
  DLOG_CATEGORIE                INTEGER DEFAULT 0,
  DLOG_DROIT                    VARCHAR(20),
  CONSTRAINT PK_DROIT_LOGICIEL PRIMARY KEY (DLOG_ID)
);
CREATE INDEX IX_DLOG_IDDATA ON DROIT_LOGICIEL (DLOG_IDDATA);

-- Pictures of a person: CPHO_TYPE 0 the portrait taken at the club, 1 a photo sent from the web.
CREATE TABLE CLIENTS_PHOTO (
  CPHO_ID                       BIGINT NOT NULL,
  CPHO_IDCLI                    BIGINT NOT NULL,
  CPHO_TYPE                     INTEGER DEFAULT 0,
  CPHO_PHOTO                    BLOB SUB_TYPE BINARY,
  CPHO_EXTENSION                VARCHAR(10),
  CPHO_CREATION_IDCTR           INTEGER,
  CONSTRAINT PK_CLIENTS_PHOTO PRIMARY KEY (CPHO_ID)
);
CREATE INDEX IX_CPHO_IDCLI ON CLIENTS_PHOTO (CPHO_IDCLI, CPHO_TYPE);

-- Measured values of a person (CMES_IDTPAR: the parameter; 18 is the height in centimetres),
-- alone or within a fitness test (CMES_IDCTE).
CREATE TABLE CLIENTS_MESURE (
  CMES_ID                       BIGINT NOT NULL,
  CMES_IDCLI                    BIGINT NOT NULL,
  CMES_IDTPAR                   BIGINT NOT NULL,
  CMES_IDCTE                    BIGINT,
  CMES_DATE                     TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  CMES_VALEUR                   DOUBLE PRECISION,
  CMES_CERTIFIEE                SMALLINT DEFAULT 0,
  CMES_MINIMUM                  DOUBLE PRECISION,
  CMES_MAXIMUM                  DOUBLE PRECISION,
  CMES_CREATION_IDCTR           INTEGER,
  CONSTRAINT PK_CLIENTS_MESURE PRIMARY KEY (CMES_ID)
);
CREATE INDEX IX_CMES_IDCLI ON CLIENTS_MESURE (CMES_IDCLI, CMES_IDTPAR);

-- The club's own lists of values (profession 5, family situation 6, client group 2, how the
-- person heard of the club 4...) and the values a person holds in them.
CREATE TABLE PARAMETRES_LISTE (
  PLIS_ID                       BIGINT NOT NULL,
  PLIS_LIBELLE                  VARCHAR(60),
  PLIS_OBLIGATOIRE              SMALLINT DEFAULT 0,
  PLIS_UNIQUE                   SMALLINT DEFAULT -1,
  PLIS_AJOUT                    SMALLINT DEFAULT 0,
  PLIS_DROIT                    SMALLINT DEFAULT 0,
  CONSTRAINT PK_PARAMETRES_LISTE PRIMARY KEY (PLIS_ID)
);

CREATE TABLE PARAMETRES (
  PARA_ID                       BIGINT NOT NULL,
  PARA_IDPLIS                   BIGINT NOT NULL,
  PARA_LIBELLE                  VARCHAR(100),
  PARA_DEFAUT                   SMALLINT DEFAULT 0,
  PARA_NE_PAS_UTILISER          SMALLINT DEFAULT 0,
  CONSTRAINT PK_PARAMETRES PRIMARY KEY (PARA_ID)
);
CREATE INDEX IX_PARA_IDPLIS ON PARAMETRES (PARA_IDPLIS);

CREATE TABLE CLIENTS_PARAMETRES (
  CPAR_ID                       BIGINT NOT NULL,
  CPAR_IDCLI                    BIGINT NOT NULL,
  CPAR_IDPARA                   BIGINT NOT NULL,
  CPAR_CREATION_IDCTR           INTEGER,
  CONSTRAINT PK_CLIENTS_PARAMETRES PRIMARY KEY (CPAR_ID)
);
CREATE INDEX IX_CPAR_IDCLI ON CLIENTS_PARAMETRES (CPAR_IDCLI);

-- People who registered on the web and are not yet entered at the club. Their personal code is
-- always a digest.
CREATE TABLE INTERNET_CLIENTS (
  ICLI_ID                       BIGINT NOT NULL,
  ICLI_NOM                      VARCHAR(60),
  ICLI_PRENOM                   VARCHAR(60),
  ICLI_PRENOM2                  VARCHAR(60),
  ICLI_IDCIV                    BIGINT,
  ICLI_NAISSANCE                DATE,
  ICLI_TELEPHONE                VARCHAR(30),
  ICLI_PORTABLE                 VARCHAR(30),
  ICLI_EMAIL                    VARCHAR(100),
  ICLI_ADRESSE1                 VARCHAR(100),
  ICLI_ADRESSE2                 VARCHAR(100),
  ICLI_ADRESSE3                 VARCHAR(100),
  ICLI_ADRESSE4                 VARCHAR(100),
  ICLI_ADRESSE_VILLE            VARCHAR(100),
  ICLI_IDVIL                    BIGINT,
  ICLI_CONTACT_SMS              INTEGER DEFAULT 0,
  ICLI_CONTACT_EMAIL            INTEGER DEFAULT 0,
  ICLI_CONTACT_COURRIER         INTEGER DEFAULT 0,
  ICLI_CONTACT_TELEPHONE        INTEGER DEFAULT 0,
  ICLI_RESERVATION              VARCHAR(50),
  ICLI_RECOVER_HASH             VARCHAR(40),
  ICLI_RECOVER_EXPIRATION       TIMESTAMP,
  ICLI_NUMIDENTITE              VARCHAR(25),
  ICLI_UTILISATION_DONNEES      SMALLINT DEFAULT 0,
  ICLI_UTILISATION_DONNEES_PART SMALLINT DEFAULT 0,
  ICLI_CREATION_DATE            TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  ICLI_CREATION_IDCTR           INTEGER,
  CONSTRAINT PK_INTERNET_CLIENTS PRIMARY KEY (ICLI_ID)
);
CREATE INDEX IX_ICLI_EMAIL_UPPER ON INTERNET_CLIENTS COMPUTED BY (UPPER(ICLI_EMAIL));

CREATE TABLE INTERNET_CLIENTS_PARAMETRES (
  ICPA_ID                       BIGINT NOT NULL,
  ICPA_IDICLI                   BIGINT NOT NULL,
  ICPA_IDPARA                   BIGINT NOT NULL,
  CONSTRAINT PK_INTERNET_CLIENTS_PARAMETRES PRIMARY KEY (ICPA_ID)
);
CREATE INDEX IX_ICPA_IDICLI ON INTERNET_CLIENTS_PARAMETRES (ICPA_IDICLI);

COMMIT;
