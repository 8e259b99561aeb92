-- The members' web space: the web settings of a centre and of its pages, opening hours, the
-- online card payment settings, and the sessions in which somebody logged in.

ALTER TABLE SERVEUR_WEB
  ADD SWEB_IDEMP                    BIGINT,
  ADD SWEB_CLE_AUTORISATION         VARCHAR(100),
  ADD SWEB_LOGO                     BLOB SUB_TYPE BINARY,
  ADD SWEB_LOGO_FORMAT              INTEGER DEFAULT 0,
  ADD SWEB_AUTORISER_CLIENT         SMALLINT DEFAULT 0,
  ADD SWEB_AUTORISER_PROSPECT       SMALLINT DEFAULT 0,
  ADD SWEB_AUTORISER_NOUVEAU        SMALLINT DEFAULT 0,
  ADD SWEB_RESERVATION_HORAIRE      SMALLINT DEFAULT 0,
  ADD SWEB_TOKEN_VENTE              SMALLINT DEFAULT 0,
  ADD SWEB_TOKEN_ACTIVATION         SMALLINT DEFAULT 0,
  ADD SWEB_TOKEN_REVOCATION         SMALLINT DEFAULT 0,
  ADD SWEB_PASSAGE_ACTIF            SMALLINT DEFAULT 0,
  ADD SWEB_PASSAGE_BLUETOOTH        SMALLINT DEFAULT 0,
  ADD SWEB_PASSAGE_QRCODE           SMALLINT DEFAULT 0,
  ADD SWEB_PASSAGE_NUMERO_PORTE     SMALLINT DEFAULT 0,
  ADD SWEB_MULTI_ETABLISSEMENT      SMALLINT DEFAULT 0,
  ADD SWEB_CONDITION_VENTE          VARCHAR(250),
  ADD SWEB_MESSAGE_PARRAINAGE       VARCHAR(1000);

-- The pages of the web space (0..17) a web server row offers, with their options.
CREATE TABLE SERVEUR_WEB_PAGE (
  SWPA_ID                       BIGINT NOT NULL,
  SWPA_IDSWEB                   BIGINT NOT NULL,
  SWPA_IDPAGE                   INTEGER NOT NULL,
  SWPA_OPTION1                  SMALLINT DEFAULT 0,
  SWPA_OPTION2                  SMALLINT DEFAULT 0,
  SWPA_OPTION3                  SMALLINT DEFAULT 0,
  SWPA_OPTION4                  SMALLINT DEFAULT 0,
  SWPA_OPTION5                  SMALLINT DEFAULT 0,
  SWPA_OPTION6                  SMALLINT DEFAULT 0,
  SWPA_OPTION7                  SMALLINT DEFAULT 0,
  SWPA_OPTION8                  SMALLINT DEFAULT 0,
  SWPA_OPTION9                  SMALLINT DEFAULT 0,
  SWPA_OPTION10                 SMALLINT DEFAULT 0,
  SWPA_PUBLICITE                SMALLINT DEFAULT 0,
  SWPA_CONNEXION                SMALLINT DEFAULT 0,
  CONSTRAINT PK_SERVEUR_WEB_PAGE PRIMARY KEY (SWPA_ID)
);
CREATE INDEX IX_SWPA_IDSWEB ON SERVEUR_WEB_PAGE (SWPA_IDSWEB, SWPA_IDPAGE);

-- Opening hours of a centre: CHO_JOUR 1 Monday .. 7 Sunday; several rows per day allowed.
CREATE TABLE CENTRE_HORAIRE (
  CHO_ID                        BIGINT NOT NULL,
  CHO_IDCTR                     INTEGER NOT NULL,
  CHO_JOUR                      INTEGER NOT NULL,
  CHO_DEBUT                     TIME,
  CHO_FIN                       TIME,
  CONSTRAINT PK_CENTRE_HORAIRE PRIMARY KEY (CHO_ID)
);
CREATE INDEX IX_CHO_IDCTR ON CENTRE_HORAIRE (CHO_IDCTR, CHO_JOUR);

-- The online card payment (MOD_TYPE 8) of a centre: the Paybox site, rank, keys, activity and
-- currency; MOD_LIGNE_REEL -1 in production, 0 on the gateway's test platform.
ALTER TABLE MODE_PAIEMENT
  ADD MOD_IDCTR                     INTEGER,
  ADD MOD_LIGNE_SITE                VARCHAR(20),
  ADD MOD_LIGNE_RANG                VARCHAR(10),
  ADD MOD_LIGNE_CLE                 VARCHAR(100),
  ADD MOD_LIGNE_REEL                SMALLINT DEFAULT 0,
  ADD MOD_LIGNE_HMAC                VARCHAR(200),
  ADD MOD_LIGNE_ACTIVITE            VARCHAR(10),
  ADD MOD_LIGNE_DEVISE              VARCHAR(10);

-- A web session in which somebody logged in (VLSE_PROGRAMME 2: the web space), so that the
-- browser stays logged in across restarts of the server. Rows are never deleted by the server.
CREATE TABLE VALDRIX_SESSION (
  VLSE_ID                       BIGINT NOT NULL,
  VLSE_PROGRAMME                INTEGER NOT NULL,
  VLSE_IDCLI                    BIGINT,
  VLSE_IDEMP                    BIGINT,
  VLSE_IDSESSION                VARCHAR(40) NOT NULL,
  VLSE_DERNIERE_CONNEXION       DATE,
  CONSTRAINT PK_VALDRIX_SESSION PRIMARY KEY (VLSE_ID)
);
CREATE INDEX IX_VLSE_IDSESSION ON VALDRIX_SESSION (VLSE_IDSESSION, VLSE_PROGRAMME);

COMMIT;
