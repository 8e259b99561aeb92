-- Selling as the back office's till does it: articles with their tariffs, packs, payment plans,
-- validity rules and sale periods; and what a sale writes: the members' access rights with their
-- usage configuration, schedules, deferred revenue and insurance, the sales and payment rows,
-- stock movements and gift vouchers. Boolean columns hold -1 (true) or 0 (false).

-- Article categories: 1 article, 2 access (subscription, entries), 4 pack, 128 insurance.
ALTER TABLE ARTICLE
  ADD ART_CATEGORIE                 INTEGER DEFAULT 1,
  ADD ART_IDGAR                     BIGINT,
  ADD ART_ASS_POURCENTAGE           NUMERIC(9,4) DEFAULT 0,
  ADD ART_ASS_FIXE                  NUMERIC(18,4) DEFAULT 0,
  ADD ART_PCA                       INTEGER DEFAULT 0,
  ADD ART_CONTRAT_NOMBRE            INTEGER DEFAULT 0,
  ADD ART_CONTRAT_IDDOC             BIGINT DEFAULT 0,
  ADD ART_LIMITE_ACTIVE             SMALLINT DEFAULT 0,
  ADD ART_LIMITE_AVANT              INTEGER DEFAULT 0,
  ADD ART_LIMITE_APRES              INTEGER DEFAULT 0;

ALTER TABLE MODE_PAIEMENT
  ADD MOD_RIB                       SMALLINT DEFAULT 0;

CREATE TABLE ARTICLE_GROUPE (
  GAR_ID                        BIGINT NOT NULL,
  GAR_LIBELLE                   VARCHAR(50),
  GAR_IDASE                     BIGINT DEFAULT 0,
  CONSTRAINT PK_ARTICLE_GROUPE PRIMARY KEY (GAR_ID)
);

-- The prices an article is sold at. ATA_DEFAUT marks the till's tariff; ATA_LIEU_VENTE is a set
-- of places: 4 the web shop, 8 the contact form.
CREATE TABLE ARTICLE_TARIF (
  ATA_ID                        BIGINT NOT NULL,
  ATA_IDART                     BIGINT NOT NULL,
  ATA_LIBELLE                   VARCHAR(50),
  ATA_IDDEV                     VARCHAR(5),
  ATA_IDTVA                     BIGINT,
  ATA_PRIX                      NUMERIC(18,4) DEFAULT 0,
  ATA_COUT                      INTEGER DEFAULT 0,
  ATA_GAIN                      INTEGER DEFAULT 0,
  ATA_COUT_IDCAP                BIGINT,
  ATA_GAIN_IDCAP                BIGINT,
  ATA_VALIDITE                  INTEGER DEFAULT 0,
  ATA_DEFAUT                    SMALLINT DEFAULT 0,
  ATA_LIEU_VENTE                INTEGER DEFAULT 0,
  CONSTRAINT PK_ARTICLE_TARIF PRIMARY KEY (ATA_ID),
  CONSTRAINT FK_ATA_IDART FOREIGN KEY (ATA_IDART) REFERENCES ARTICLE (ART_ID)
);
CREATE INDEX IX_ATA_IDART ON ARTICLE_TARIF (ATA_IDART);

-- The components of a pack; CMP_PRINCIPAL -1 makes an access component the sale's main access.
CREATE TABLE ARTICLE_COMPOSITION (
  CMP_ID                        BIGINT NOT NULL,
  CMP_IDART                     BIGINT NOT NULL,
  CMP_IDCOMPOSANT               BIGINT NOT NULL,
  CMP_QUANTITE                  INTEGER DEFAULT 1,
  CMP_PRINCIPAL                 SMALLINT DEFAULT 0,
  CONSTRAINT PK_ARTICLE_COMPOSITION PRIMARY KEY (CMP_ID)
);
CREATE INDEX IX_CMP_IDART ON ARTICLE_COMPOSITION (CMP_IDART);

-- Articles a centre may not sell (AINT_VENTE -1).
CREATE TABLE ARTICLE_INTERDICTION (
  AINT_ID                       BIGINT NOT NULL,
  AINT_IDART                    BIGINT NOT NULL,
  AINT_IDCTR                    INTEGER NOT NULL,
  AINT_VENTE                    SMALLINT DEFAULT -1,
  CONSTRAINT PK_ARTICLE_INTERDICTION PRIMARY KEY (AINT_ID)
);
CREATE INDEX IX_AINT_IDART ON ARTICLE_INTERDICTION (AINT_IDART, AINT_IDCTR);

-- An access sold between two dates runs over fixed dates of its own.
CREATE TABLE ARTICLE_PERIODE_VENTE (
  APVE_ID                       BIGINT NOT NULL,
  APVE_IDART                    BIGINT NOT NULL,
  APVE_VENTE_DEBUT              DATE,
  APVE_VENTE_FIN                DATE,
  APVE_ACCES_DEBUT              DATE,
  APVE_ACCES_FIN                DATE,
  CONSTRAINT PK_ARTICLE_PERIODE_VENTE PRIMARY KEY (APVE_ID)
);
CREATE INDEX IX_APVE_IDART ON ARTICLE_PERIODE_VENTE (APVE_IDART);

-- How an access may be used: validity (units 4 days, 5 weeks, 6 months), passages and their
-- restrictions. A member's access receives a copy.
CREATE TABLE ARTICLE_CONFIGURATION (
  ACFG_ID                       BIGINT NOT NULL,
  ACFG_IDART                    BIGINT NOT NULL,
  ACFG_ORDRE                    INTEGER DEFAULT 0,
  ACFG_VALIDITE_DEBUT           INTEGER DEFAULT 1,
  ACFG_VALIDITE_FIN             INTEGER DEFAULT 1,
  ACFG_VALIDITE_UNITE           INTEGER DEFAULT 0,
  ACFG_VALIDITE_ILLIMITE        SMALLINT DEFAULT 0,
  ACFG_PASSAGE_ILLIMITE         SMALLINT DEFAULT -1,
  ACFG_PASSAGE_NOMBRE           INTEGER DEFAULT 0,
  ACFG_PASSAGE_UNITE            INTEGER DEFAULT 0,
  ACFG_RESTRICTION_ILLIMITE     SMALLINT DEFAULT -1,
  ACFG_RESTRICTION_FOIS_NOMBRE  INTEGER DEFAULT 0,
  ACFG_RESTRICTION_FOIS_UNITE   INTEGER DEFAULT 0,
  ACFG_RESTRICTION_SUR_NOMBRE   INTEGER DEFAULT 0,
  ACFG_RESTRICTION_SUR_UNITE    INTEGER DEFAULT 0,
  ACFG_POINT                    INTEGER DEFAULT 0,
  ACFG_IDCAP                    BIGINT,
  ACFG_MONTANT                  NUMERIC(18,4) DEFAULT 0,
  ACFG_IDDEV                    VARCHAR(5),
  ACFG_IDTVA                    BIGINT,
  ACFG_MENSUEL                  SMALLINT DEFAULT 0,
  CONSTRAINT PK_ARTICLE_CONFIGURATION PRIMARY KEY (ACFG_ID)
);
CREATE INDEX IX_ACFG_IDART ON ARTICLE_CONFIGURATION (ACFG_IDART);

-- The payment plan of a tariff, one row per payment or direct-debit schedule.
--   APRL_DIRECT           -1 paid at the till (one payment per month of the range), else a
--                         direct-debit schedule
--   APRL_DECALAGE_NOMBRE  months from the sale to the first payment or instalment
--   APRL_NOMBRE           paid at the till: month of the last payment; direct debit: months
--                         to the last instalment (240: as long as the contract runs)
--   APRL_INFINI           -1: the direct debit has no last instalment
--   APRL_JOURS            days of the month the payments fall on, each followed by ";"
--   APRL_POINT            points earned per unit, per payment or instalment
CREATE TABLE ARTICLE_PRELEVEMENT (
  APRL_ID                       BIGINT NOT NULL,
  APRL_IDATA                    BIGINT NOT NULL,
  APRL_DIRECT                   SMALLINT DEFAULT -1,
  APRL_IDMOD                    BIGINT NOT NULL,
  APRL_IDDEVISE                 VARCHAR(5),
  APRL_IDCAP                    BIGINT,
  APRL_MONTANT                  NUMERIC(18,4) DEFAULT 0,
  APRL_DECALAGE_NOMBRE          INTEGER DEFAULT 0,
  APRL_NOMBRE                   INTEGER DEFAULT 0,
  APRL_INFINI                   SMALLINT DEFAULT 0,
  APRL_JOURS                    VARCHAR(100),
  APRL_POINT                    INTEGER DEFAULT 0,
  CONSTRAINT PK_ARTICLE_PRELEVEMENT PRIMARY KEY (APRL_ID)
);
CREATE INDEX IX_APRL_IDATA ON ARTICLE_PRELEVEMENT (APRL_IDATA);

-- Days of the month (ATPE_DEBUT to ATPE_FIN) of the access start (ATPE_ACCES -1) or of the sale
-- whose direct debit begins a month later unless ATPE_COURANT is -1.
CREATE TABLE ARTICLE_TARIF_PERIODE (
  ATPE_ID                       BIGINT NOT NULL,
  ATPE_IDATA                    BIGINT NOT NULL,
  ATPE_ACCES                    SMALLINT DEFAULT 0,
  ATPE_DEBUT                    INTEGER DEFAULT 1,
  ATPE_FIN                      INTEGER DEFAULT 31,
  ATPE_COURANT                  SMALLINT DEFAULT 0,
  CONSTRAINT PK_ARTICLE_TARIF_PERIODE PRIMARY KEY (ATPE_ID)
);
CREATE INDEX IX_ATPE_IDATA ON ARTICLE_TARIF_PERIODE (ATPE_IDATA);

CREATE TABLE ARTICLE_STOCK (
  STO_ID                        BIGINT NOT NULL,
  STO_IDART                     BIGINT,
  STO_DATE                      TIMESTAMP,
  STO_OPERATION                 VARCHAR(80),
  STO_OUT                       INTEGER DEFAULT 0,
  STO_IDVENTE                   BIGINT,
  STO_CREATION_IDCTR            INTEGER,
  CONSTRAINT PK_ARTICLE_STOCK PRIMARY KEY (STO_ID)
);
CREATE INDEX IX_STO_IDVENTE ON ARTICLE_STOCK (STO_IDVENTE);

ALTER TABLE CLIENTS_ACTIVITE
  ADD ACT_RENOUVELLEMENT            SMALLINT DEFAULT 0,
  ADD ACT_IDATA                     BIGINT,
  ADD ACT_IDCPN                     BIGINT,
  ADD ACT_IDOPE                     BIGINT,
  ADD ACT_TRANSFORMATION_IDACT      BIGINT,
  ADD ACT_INTERNET                  SMALLINT DEFAULT 0,
  ADD ACT_VALIDATION                TIMESTAMP,
  ADD ACT_CREATION_IDCTR            INTEGER;
CREATE INDEX IX_ACT_IDOPE ON CLIENTS_ACTIVITE (ACT_IDOPE);

CREATE TABLE CLIENTS_ACTIVITE_CONFIGURATION (
  ACTC_ID                       BIGINT NOT NULL,
  ACTC_IDACT                    BIGINT NOT NULL,
  ACTC_IDACFG                   BIGINT,
  ACTC_ORDRE                    INTEGER DEFAULT 0,
  ACTC_VALIDITE_DEBUT           INTEGER DEFAULT 1,
  ACTC_VALIDITE_FIN             INTEGER DEFAULT 1,
  ACTC_VALIDITE_UNITE           INTEGER DEFAULT 0,
  ACTC_VALIDITE_ILLIMITE        SMALLINT DEFAULT 0,
  ACTC_PASSAGE_ILLIMITE         SMALLINT DEFAULT -1,
  ACTC_PASSAGE_NOMBRE           INTEGER DEFAULT 0,
  ACTC_PASSAGE_UNITE            INTEGER DEFAULT 0,
  ACTC_RESTRICTION_ILLIMITE     SMALLINT DEFAULT -1,
  ACTC_RESTRICTION_FOIS_NOMBRE  INTEGER DEFAULT 0,
  ACTC_RESTRICTION_FOIS_UNITE   INTEGER DEFAULT 0,
  ACTC_RESTRICTION_SUR_NOMBRE   INTEGER DEFAULT 0,
  ACTC_RESTRICTION_SUR_UNITE    INTEGER DEFAULT 0,
  ACTC_POINT                    INTEGER DEFAULT 0,
  ACTC_IDCAP                    BIGINT,
  ACTC_MONTANT                  NUMERIC(18,4) DEFAULT 0,
  ACTC_IDDEV                    VARCHAR(5),
  ACTC_IDTVA                    BIGINT,
  ACTC_MENSUEL                  SMALLINT DEFAULT 0,
  ACTC_CREATION_IDCTR           INTEGER,
  CONSTRAINT PK_CLIENTS_ACTIVITE_CONFIG PRIMARY KEY (ACTC_ID)
);
CREATE INDEX IX_ACTC_IDACT ON CLIENTS_ACTIVITE_CONFIGURATION (ACTC_IDACT);

CREATE TABLE CLIENTS_ACTIVITE_ASSURANCE (
  ASS_ID                        BIGINT NOT NULL,
  ASS_IDACT                     BIGINT NOT NULL,
  ASS_IDDEV                     VARCHAR(5),
  ASS_DATE                      TIMESTAMP,
  ASS_MONTANT                   NUMERIC(18,4) DEFAULT 0,
  ASS_CREATION_IDCTR            INTEGER,
  CONSTRAINT PK_CLIENTS_ACTIVITE_ASSUR PRIMARY KEY (ASS_ID)
);
CREATE INDEX IX_ASS_IDACT ON CLIENTS_ACTIVITE_ASSURANCE (ASS_IDACT);

-- A member's direct-debit schedule (period unit 6: months).
CREATE TABLE ECHEANCIER (
  ECHE_ID                       BIGINT NOT NULL,
  ECHE_IDCLI                    BIGINT NOT NULL,
  ECHE_IDTVA                    BIGINT,
  ECHE_IDMOD                    BIGINT,
  ECHE_IDCAP                    BIGINT,
  ECHE_IDDEV                    VARCHAR(5),
  ECHE_IDART                    BIGINT,
  ECHE_IDACT                    BIGINT,
  ECHE_PROCHAINE                TIMESTAMP,
  ECHE_DERNIERE                 TIMESTAMP,
  ECHE_MONTANT                  NUMERIC(18,4) DEFAULT 0,
  ECHE_POINT                    INTEGER DEFAULT 0,
  ECHE_LIBELLE                  VARCHAR(50),
  ECHE_PERIODE_INTERVALLE       INTEGER DEFAULT 1,
  ECHE_PERIODE_UNITE            INTEGER DEFAULT 6,
  ECHE_VENTE                    SMALLINT DEFAULT -1,
  ECHE_REGLEMENT                SMALLINT DEFAULT -1,
  ECHE_CREATION_IDCTR           INTEGER,
  CONSTRAINT PK_ECHEANCIER PRIMARY KEY (ECHE_ID)
);
CREATE INDEX IX_ECHE_IDACT ON ECHEANCIER (ECHE_IDACT);

-- Deferred revenue of an access, spread by day (PCA) or by month (PCA_MENSUEL).
CREATE TABLE PCA (
  PCA_ID                        BIGINT NOT NULL,
  PCA_IDACT                     BIGINT NOT NULL,
  PCA_IDTVA                     BIGINT,
  PCA_IDDEV                     VARCHAR(5),
  PCA_DEBUT                     TIMESTAMP,
  PCA_FIN                       TIMESTAMP,
  PCA_MONTANT_TTC               NUMERIC(18,4) DEFAULT 0,
  PCA_MONTANT_HT                NUMERIC(18,4) DEFAULT 0,
  PCA_TTC_JOUR                  NUMERIC(18,4) DEFAULT 0,
  PCA_TTC_ARRONDI               NUMERIC(18,4) DEFAULT 0,
  PCA_HT_JOUR                   NUMERIC(18,4) DEFAULT 0,
  PCA_HT_ARRONDI                NUMERIC(18,4) DEFAULT 0,
  PCA_CREATION_IDCTR            INTEGER,
  CONSTRAINT PK_PCA PRIMARY KEY (PCA_ID)
);
CREATE INDEX IX_PCA_IDACT ON PCA (PCA_IDACT);

CREATE TABLE PCA_MENSUEL (
  PCAM_ID                       BIGINT NOT NULL,
  PCAM_IDACT                    BIGINT NOT NULL,
  PCAM_IDTVA                    BIGINT,
  PCAM_IDDEV                    VARCHAR(5),
  PCAM_DATE                     TIMESTAMP,
  PCAM_ANNEE                    INTEGER,
  PCAM_MONTANT                  NUMERIC(18,4) DEFAULT 0,
  PCAM_MONTANT_HT               NUMERIC(18,4) DEFAULT 0,
  PCAM_CREATION_IDCTR           INTEGER,
  CONSTRAINT PK_PCA_MENSUEL PRIMARY KEY (PCAM_ID)
);
CREATE INDEX IX_PCAM_IDACT ON PCA_MENSUEL (PCAM_IDACT);

-- One sales row per line of a sale; VTE_IDOPE groups the rows of one sale, VTE_IDVTE_LIEN ties
-- a pack's components to the pack's row.
CREATE TABLE VENTE (
  VTE_ID                        BIGINT NOT NULL,
  VTE_IDCLI                     BIGINT,
  VTE_OPERATEUR_IDEMP           BIGINT,
  VTE_VENDEUR_IDEMP             BIGINT,
  VTE_IDDEVISE                  VARCHAR(5),
  VTE_IDTVA                     BIGINT,
  VTE_DATE                      TIMESTAMP,
  VTE_QTE                       INTEGER DEFAULT 1,
  VTE_PU                        NUMERIC(18,4) DEFAULT 0,
  VTE_REMISE                    NUMERIC(18,4) DEFAULT 0,
  VTE_IDART                     BIGINT,
  VTE_IDOPE                     BIGINT,
  VTE_IDACT                     BIGINT,
  VTE_LIBELLE                   VARCHAR(100),
  VTE_MONTANT_TTC               NUMERIC(18,4) DEFAULT 0,
  VTE_MONTANT_HT                NUMERIC(18,4) DEFAULT 0,
  VTE_TAUX_TVA                  NUMERIC(15,4) DEFAULT 0,
  VTE_CAISSE_IDSTA              BIGINT,
  VTE_IDATA                     BIGINT,
  VTE_INTERNET                  SMALLINT DEFAULT 0,
  VTE_IDVTE_LIEN                BIGINT,
  VTE_CREATION_IDCTR            INTEGER,
  CONSTRAINT PK_VENTE PRIMARY KEY (VTE_ID)
);
CREATE INDEX IX_VTE_IDOPE ON VENTE (VTE_IDOPE);
CREATE INDEX IX_VTE_IDCLI ON VENTE (VTE_IDCLI);

-- REG_TYPE 2 marks an instalment of a payment plan; REG_DATE_PAIEMENT is empty until paid.
CREATE TABLE REGLEMENT (
  REG_ID                        BIGINT NOT NULL,
  REG_IDMOD                     BIGINT,
  REG_IDCLI                     BIGINT,
  REG_OPERATEUR_IDEMP           BIGINT,
  REG_VENDEUR_IDEMP             BIGINT,
  REG_IDDEVISE                  VARCHAR(5),
  REG_DATE                      TIMESTAMP,
  REG_MONTANT                   NUMERIC(18,4) DEFAULT 0,
  REG_IDOPE                     BIGINT,
  REG_IDACT                     BIGINT,
  REG_LIBELLE                   VARCHAR(50),
  REG_TYPE                      INTEGER DEFAULT 0,
  REG_DATE_PAIEMENT             TIMESTAMP,
  REG_INTERNET                  SMALLINT DEFAULT 0,
  REG_CAISSE_IDSTA              BIGINT,
  REG_CREATION_IDCTR            INTEGER,
  CONSTRAINT PK_REGLEMENT PRIMARY KEY (REG_ID)
);
CREATE INDEX IX_REG_IDOPE ON REGLEMENT (REG_IDOPE);
CREATE INDEX IX_REG_IDCLI ON REGLEMENT (REG_IDCLI);

-- Gift vouchers: sold at a face value, worth their real value to the member they go to.
CREATE TABLE CADEAU (
  CADE_ID                       BIGINT NOT NULL,
  CADE_CODE                     VARCHAR(30),
  CADE_VALEUR_FACIALE           NUMERIC(18,4) DEFAULT 0,
  CADE_VALEUR_REELLE            NUMERIC(18,4) DEFAULT 0,
  CADE_AFFECTATION_IDCLI        BIGINT,
  CADE_AFFECTATION_DATE         DATE,
  CONSTRAINT PK_CADEAU PRIMARY KEY (CADE_ID)
);

COMMIT;
