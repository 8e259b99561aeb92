-- Messages the club sends: the templates of its e-mails and text messages, and the queues of
-- e-mails and SMS that the back office sends. The servers only add rows to the queues.

-- A template: DOC_TYPE tells what it is for (11 booking confirmation, 18 code recovery...),
-- DOC_FORMAT how it is sent (4 e-mail, 3 SMS); DOC_DEFAUT marks the default one of its type.
CREATE TABLE DOCUMENT (
  DOC_ID                        BIGINT NOT NULL,
  DOC_TYPE                      INTEGER DEFAULT 0,
  DOC_DEFAUT                    SMALLINT DEFAULT 0,
  DOC_FORMAT                    INTEGER DEFAULT 4,
  DOC_LIBELLE                   VARCHAR(100),
  DOC_SUJET                     VARCHAR(250),
  DOC_COPIE                     VARCHAR(250),
  DOC_EMAIL                     BLOB SUB_TYPE TEXT,
  DOC_SMS                       VARCHAR(1000),
  CONSTRAINT PK_DOCUMENT PRIMARY KEY (DOC_ID)
);
CREATE INDEX IX_DOC_TYPE ON DOCUMENT (DOC_TYPE, DOC_DEFAUT);

-- CEMA_IDCLI is the member, or the creating centre's code when the mail has no member.
CREATE TABLE CLIENTS_EMAIL (
  CEMA_ID                       BIGINT NOT NULL,
  CEMA_IDCLI                    BIGINT,
  CEMA_IDEMP                    BIGINT DEFAULT 0,
  CEMA_ADRESSE                  VARCHAR(250),
  CEMA_SUJET                    VARCHAR(250),
  CEMA_MESSAGE                  BLOB SUB_TYPE TEXT,
  CEMA_DATE                     TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  CEMA_ENVOI                    TIMESTAMP,
  CEMA_CREATION_IDCTR           INTEGER,
  CONSTRAINT PK_CLIENTS_EMAIL PRIMARY KEY (CEMA_ID)
);
CREATE INDEX IX_CEMA_IDCLI ON CLIENTS_EMAIL (CEMA_IDCLI);

CREATE TABLE SMS (
  SMS_ID                        BIGINT NOT NULL,
  SMS_IDCLI                     BIGINT,
  SMS_IDEMP                     BIGINT DEFAULT 0,
  SMS_NUMERO                    VARCHAR(30),
  SMS_MESSAGE                   VARCHAR(2000),
  SMS_DATE                      TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  SMS_ENVOI                     TIMESTAMP,
  SMS_CREATION_IDCTR            INTEGER,
  CONSTRAINT PK_SMS PRIMARY KEY (SMS_ID)
);
CREATE INDEX IX_SMS_IDCLI ON SMS (SMS_IDCLI);

COMMIT;
