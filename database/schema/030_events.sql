-- What the club's readers and planning tell the servers, and the events that wake them up.
-- An event is delivered when the inserting transaction commits.

-- Commands for the servers: a card presented at a reader is a type-3 row whose command holds the
-- card ({"idCarte":...}). TCAC_APPLICATION is a bit set of the browser applications concerned
-- (2 kiosks, 4 instant planning); an empty destination means every session of them.
CREATE TABLE T_CONTROLE_ACCES (
  TCAC_ID                       BIGINT NOT NULL,
  TCAC_TYPE_COMMANDE            INTEGER NOT NULL,
  TCAC_COMMANDE                 VARCHAR(4000),
  TCAC_APPLICATION              INTEGER DEFAULT 0,
  TCAC_SOURCE                   VARCHAR(100),
  TCAC_DESTINATION              VARCHAR(100),
  TCAC_DATE                     TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  CONSTRAINT PK_T_CONTROLE_ACCES PRIMARY KEY (TCAC_ID)
);
CREATE DESCENDING INDEX IX_TCAC_ID_DESC ON T_CONTROLE_ACCES (TCAC_ID);

-- Reservation changes waiting for the planning TV screens (1 added, 0 cancelled).
CREATE TABLE T_PLANNING_TV (
  TPTV_ID                       BIGINT NOT NULL,
  TPTV_TYPE                     SMALLINT NOT NULL,
  TPTV_IDPDEC                   BIGINT NOT NULL,
  CONSTRAINT PK_T_PLANNING_TV PRIMARY KEY (TPTV_ID)
);

SET TERM ^ ;

CREATE TRIGGER T_CONTROLE_ACCES_BI FOR T_CONTROLE_ACCES
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.TCAC_ID IS NULL) THEN
    NEW.TCAC_ID = NEXT VALUE FOR IDTEMPORAIRE;
END^

-- A card command wakes the server named as its source and the one named as its destination.
CREATE TRIGGER T_CONTROLE_ACCES_AI FOR T_CONTROLE_ACCES
ACTIVE AFTER INSERT POSITION 0
AS
DECLARE VARIABLE SOURCE VARCHAR(100);
DECLARE VARIABLE DESTINATION VARCHAR(100);
BEGIN
  IF (NEW.TCAC_TYPE_COMMANDE = 3) THEN
  BEGIN
    SOURCE = TRIM(COALESCE(NEW.TCAC_SOURCE, ''));
    DESTINATION = TRIM(COALESCE(NEW.TCAC_DESTINATION, ''));
    IF (SOURCE <> '') THEN
      POST_EVENT 'ACCES_3_' || SOURCE;
    IF ((DESTINATION <> '') AND (DESTINATION <> SOURCE)) THEN
      POST_EVENT 'ACCES_3_' || DESTINATION;
  END
END^

CREATE TRIGGER T_PLANNING_TV_BI FOR T_PLANNING_TV
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.TPTV_ID IS NULL) THEN
    NEW.TPTV_ID = NEXT VALUE FOR IDTEMPORAIRE;
END^

CREATE TRIGGER T_PLANNING_TV_AI FOR T_PLANNING_TV
ACTIVE AFTER INSERT POSITION 0
AS
BEGIN
  POST_EVENT 'PLANNING_TV';
END^

SET TERM ; ^

COMMIT;
