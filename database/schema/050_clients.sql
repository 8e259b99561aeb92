-- Members and prospects of the club, and their access cards. Other columns join with the parts
-- of the server that read them.
CREATE TABLE CLIENTS (
  CLI_ID                        BIGINT NOT NULL,
  CLI_TYPE                      INTEGER DEFAULT 0,
  CLI_NOM                       VARCHAR(60),
  CLI_PRENOM                    VARCHAR(60),
  CLI_NAISSANCE                 DATE,
  CLI_EMAIL                     VARCHAR(100),
  CLI_PORTABLE                  VARCHAR(30),
  CLI_TELEPHONE                 VARCHAR(30),
  CLI_CREATION                  TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  CLI_CREATION_IDCTR            INTEGER,
  CONSTRAINT PK_CLIENTS PRIMARY KEY (CLI_ID)
);

-- A card number is unique among valid cards only: a lost card stays, invalid, with its member.
CREATE TABLE CLIENTS_CARTE (
  CCT_ID                        BIGINT NOT NULL,
  CCT_IDCLI                     BIGINT NOT NULL,
  CCT_IDCARTE                   BIGINT NOT NULL,
  CCT_VALIDE                    SMALLINT DEFAULT -1,
  CONSTRAINT PK_CLIENTS_CARTE PRIMARY KEY (CCT_ID),
  CONSTRAINT FK_CCT_IDCLI FOREIGN KEY (CCT_IDCLI) REFERENCES CLIENTS (CLI_ID) ON DELETE CASCADE
);
CREATE INDEX IX_CCT_IDCARTE ON CLIENTS_CARTE (CCT_IDCARTE);

COMMIT;
