-- Centres of the club, their stations and devices, the server configuration rows and the
-- defaults of sales. Boolean columns hold -1 (true) or 0 (false), as the back office writes them.

CREATE TABLE CENTRE (
  CTR_ID                        INTEGER NOT NULL,
  CTR_GENERATOR                 INTEGER DEFAULT 3,
  CTR_NOM                       VARCHAR(100),
  CTR_ADRESSE1                  VARCHAR(100),
  CTR_ADRESSE2                  VARCHAR(100),
  CTR_CP                        VARCHAR(10),
  CTR_VILLE                     VARCHAR(60),
  CTR_PAYS                      VARCHAR(60),
  CTR_TELEPHONE                 VARCHAR(30),
  CTR_FAX                       VARCHAR(30),
  CTR_EMAIL                     VARCHAR(100),
  CTR_RESPONSABLE               VARCHAR(100),
  CTR_SIRET                     VARCHAR(20),
  CTR_SIREN                     VARCHAR(20),
  CTR_APE                       VARCHAR(10),
  CTR_NUMTVA                    VARCHAR(30),
  CTR_RCS                       VARCHAR(60),
  CTR_FORME                     VARCHAR(60),
  CTR_SITE                      VARCHAR(200),
  CTR_NUMCONTRAT                VARCHAR(50),
  CTR_NUMCONTRAT_TAILLE         INTEGER DEFAULT 0,
  CTR_DOUBLON                   INTEGER DEFAULT 0,
  CTR_SAISIE                    INTEGER DEFAULT 0,
  CTR_PCA_JOURNALIER            SMALLINT DEFAULT 0,
  CTR_NBTICKET                  INTEGER DEFAULT 1,
  CTR_AFFICHER_SOLDE_POINT      SMALLINT DEFAULT 0,
  CTR_RUM_FORMAT                VARCHAR(50),
  CTR_FACTNUM                   VARCHAR(50),
  CTR_FACTNUM_TAILLE            INTEGER DEFAULT 0,
  CTR_PUB1                      VARCHAR(250),
  CTR_PUB2                      VARCHAR(250),
  CTR_PUB3                      VARCHAR(250),
  CTR_REMERCIEMENT              VARCHAR(250),
  CTR_REGROUPEMENT_SANS_DETAIL  SMALLINT DEFAULT 0,
  CTR_DELAI_ECHEANCE            INTEGER DEFAULT 0,
  CTR_EMAIL_SERVEUR             VARCHAR(100),
  CTR_EMAIL_LOGIN               VARCHAR(100),
  CTR_EMAIL_PASSWORD            VARCHAR(100),
  CTR_EMAIL_AUTHENTIFICATION    INTEGER DEFAULT 0,
  CTR_EMAIL_PORT                VARCHAR(10),
  CTR_EMAIL_SSL                 SMALLINT DEFAULT 0,
  CTR_EMAIL_SSL_METHODE         INTEGER DEFAULT 0,
  CTR_EMAIL_TLS                 INTEGER DEFAULT 0,
  CTR_PLG_GROUPE_AFFICHAGE      SMALLINT DEFAULT 0,
  CTR_PLG_LIEU_AFFICHAGE        SMALLINT DEFAULT 0,
  CTR_PLG_TACHE_AFFICHAGE       SMALLINT DEFAULT 0,
  CTR_PLG_EMPLOYE_AFFICHAGE     SMALLINT DEFAULT 0,
  CTR_PLG_CLIENT_ACTIF          SMALLINT DEFAULT 0,
  CTR_PLG_CONFIRMATION_EMAIL    SMALLINT DEFAULT 0,
  CTR_PLG_CONFIRMATION_SMS      SMALLINT DEFAULT 0,
  CTR_LOGO                      BLOB SUB_TYPE BINARY,
  CONSTRAINT PK_CENTRE PRIMARY KEY (CTR_ID)
);

-- Accounting numbering of the members of a centre (customer account prefix and length).
CREATE TABLE CENTRE_COMPTABILITE (
  CCOM_ID                       BIGINT NOT NULL,
  CCOM_IDCTR                    INTEGER NOT NULL,
  CCOM_CLIENT_NUMERO            VARCHAR(20),
  CCOM_CLIENT_NUMERO_TAILLE     INTEGER DEFAULT 10,
  CONSTRAINT PK_CENTRE_COMPTABILITE PRIMARY KEY (CCOM_ID)
);
CREATE INDEX IX_CCOM_IDCTR ON CENTRE_COMPTABILITE (CCOM_IDCTR);

-- A machine of a centre, named after the computer.
CREATE TABLE STATION (
  STA_ID                        BIGINT NOT NULL,
  STA_IDCTR                     INTEGER NOT NULL,
  STA_NOM                       VARCHAR(50) NOT NULL,
  CONSTRAINT PK_STATION PRIMARY KEY (STA_ID)
);
CREATE INDEX IX_STA_IDCTR_NOM ON STATION (STA_IDCTR, STA_NOM);

-- The web space settings of a centre; later columns join with the web space.
CREATE TABLE SERVEUR_WEB (
  SWEB_ID                       BIGINT NOT NULL,
  SWEB_CREATION_IDCTR           INTEGER NOT NULL,
  SWEB_ADRESSE_IP               VARCHAR(250),
  CONSTRAINT PK_SERVEUR_WEB PRIMARY KEY (SWEB_ID)
);
CREATE INDEX IX_SWEB_CREATION_IDCTR ON SERVEUR_WEB (SWEB_CREATION_IDCTR);

-- Configuration rows of the club servers. VLDR_ADRESSE may list several addresses or computer
-- names; a row without one applies to any machine.
CREATE TABLE VALDRIX (
  VLDR_ID                       BIGINT NOT NULL,
  VLDR_ADRESSE                  VARCHAR(250),
  VLDR_PORT                     INTEGER DEFAULT 83,
  VLDR_PORT_2                   INTEGER DEFAULT 0,
  VLDR_LIGNE                    INTEGER DEFAULT 10,
  VLDR_INT_SECURITE             VARCHAR(50),
  VLDR_PLG_CONFIRMER_ACTIVE     SMALLINT DEFAULT 0,
  VLDR_PLG_CONFIRMER            SMALLINT DEFAULT 0,
  VLDR_PLG_CHANGER_TACHE        SMALLINT DEFAULT 0,
  VLDR_PLG_ANNULER              SMALLINT DEFAULT 0,
  VLDR_PLG_FORCER_ANNULATION    SMALLINT DEFAULT 0,
  VLDR_PLG_BLOQUER_PASSAGE      SMALLINT DEFAULT 0,
  VLDR_PLG_FORCER_ATTENTE       SMALLINT DEFAULT 0,
  VLDR_BOR_LANCEMENT_AUTO       SMALLINT DEFAULT 0,
  VLDR_PLG_DELAI_INACTIF        INTEGER DEFAULT 0,
  VLDR_PLG_DELAI_GENERAL        INTEGER DEFAULT 0,
  CONSTRAINT PK_VALDRIX PRIMARY KEY (VLDR_ID)
);

-- The single row of sale defaults: payment mode, currency, VAT rate, product category. The
-- *_COMPTE columns tell how many of each the club has (1: the default is the only one).
CREATE TABLE VALEUR_PAR_DEFAUT (
  MOD_ID                        BIGINT,
  MOD_LIBELLE                   VARCHAR(60),
  MOD_TYPE                      INTEGER,
  MOD_COMPTE                    INTEGER,
  DEV_ID                        VARCHAR(3),
  DEV_IDNUM                     BIGINT,
  DEV_COMPTE                    INTEGER,
  TVA_ID                        BIGINT,
  TVA_LIBELLE                   VARCHAR(60),
  TVA_TAUX                      NUMERIC(15,4),
  TVA_COMPTE                    INTEGER,
  CAP_ID                        BIGINT,
  CAP_LIBELLE                   VARCHAR(60),
  CAP_COMPTE                    INTEGER,
  CAP_TRANSFERT                 SMALLINT
);

-- Devices (printers, readers, displays) and their use by a station.
-- MAT_CATEGORIE is a bit set of device kinds; the MAT_SEQ_* control sequences write a byte as
-- "$" and two hexadecimal digits.
CREATE TABLE MATERIEL (
  MAT_ID                        BIGINT NOT NULL,
  MAT_LIBELLE                   VARCHAR(100),
  MAT_CATEGORIE                 INTEGER DEFAULT 0,
  MAT_SER_VITESSE               INTEGER DEFAULT 9600,
  MAT_SER_STOP                  INTEGER DEFAULT 0,
  MAT_SER_PARITE                INTEGER DEFAULT 0,
  MAT_SER_DONNEE                INTEGER DEFAULT 8,
  MAT_SER_RTS                   SMALLINT DEFAULT 0,
  MAT_SER_DTR                   SMALLINT DEFAULT 0,
  MAT_SEQ_INIT                  VARCHAR(100),
  MAT_SEQ_NORMAL                VARCHAR(100),
  MAT_SEQ_LF                    VARCHAR(100),
  MAT_SEQ_COUPE                 VARCHAR(100),
  MAT_SEQ_TIROIR                VARCHAR(100),
  MAT_SEQ_CHEQUE_ON             VARCHAR(100),
  MAT_SEQ_CHEQUE_OFF            VARCHAR(100),
  MAT_SEQ_CHARSET               VARCHAR(100),
  MAT_SEQ_TAILLE                INTEGER DEFAULT 0,
  MAT_SEQ_EJECT                 VARCHAR(100),
  MAT_SEQ_DEBUTCB               VARCHAR(100),
  MAT_SEQ_FINCB                 VARCHAR(100),
  CONSTRAINT PK_MATERIEL PRIMARY KEY (MAT_ID)
);

CREATE TABLE STATION_MATERIEL (
  STM_ID                        BIGINT NOT NULL,
  STM_IDSTA                     BIGINT NOT NULL,
  STM_IDMAT                     BIGINT NOT NULL,
  STM_NUMPORT                   VARCHAR(20),
  STM_TYPE_PORT                 INTEGER DEFAULT 0,
  CONSTRAINT PK_STATION_MATERIEL PRIMARY KEY (STM_ID)
);
CREATE INDEX IX_STM_IDSTA ON STATION_MATERIEL (STM_IDSTA);

COMMIT;
