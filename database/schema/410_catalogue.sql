-- What the web shop and the contact form show of the articles, and the flags the browser
-- applications' reference lists filter on. Boolean columns hold -1 (true) or 0 (false).

-- ART_INTERNET_ORDRE orders the web shop; ART_STOCK_GESTION 0: no stock kept for the article.
ALTER TABLE ARTICLE
  ADD ART_VENDABLE                  SMALLINT DEFAULT -1,
  ADD ART_INTERNET_ORDRE            INTEGER DEFAULT 0,
  ADD ART_REFERENCE                 VARCHAR(30),
  ADD ART_FOURNISSEUR               VARCHAR(60),
  ADD ART_CODEBARRE                 VARCHAR(30),
  ADD ART_STOCKMINI                 INTEGER DEFAULT 0,
  ADD ART_STOCK_GESTION             SMALLINT DEFAULT 0,
  ADD ART_IMAGE                     BLOB SUB_TYPE BINARY;

ALTER TABLE ARTICLE_TARIF
  ADD ATA_DESCRIPTION               VARCHAR(1000);

ALTER TABLE ARTICLE_STOCK
  ADD STO_IN                        INTEGER DEFAULT 0;

ALTER TABLE TVA
  ADD TVA_LETTRE                    VARCHAR(2),
  ADD TVA_NE_PAS_UTILISER           SMALLINT DEFAULT 0;

ALTER TABLE CATEGORIE_POINT
  ADD CAP_NE_PAS_UTILISER           SMALLINT DEFAULT 0;

-- Discount levels a member may be given.
CREATE TABLE NIVEAU (
  NIVE_ID                       BIGINT NOT NULL,
  NIVE_LIBELLE                  VARCHAR(50),
  CONSTRAINT PK_NIVEAU PRIMARY KEY (NIVE_ID)
);

SET TERM ^ ;

-- The quantity of an article in a centre: what came in less what went out; 50000 when the
-- article keeps no stock, so that callers can tell "unlimited" from a count.
CREATE PROCEDURE ARTICLE_EN_STOCK (IDART BIGINT, IDCTR INTEGER)
RETURNS (EN_STOCK INTEGER)
AS
DECLARE VARIABLE GESTION SMALLINT;
BEGIN
  SELECT ART_STOCK_GESTION FROM ARTICLE WHERE ART_ID = :IDART INTO :GESTION;
  IF (COALESCE(GESTION, 0) = 0) THEN
    EN_STOCK = 50000;
  ELSE
    SELECT COALESCE(SUM(COALESCE(STO_IN, 0) - COALESCE(STO_OUT, 0)), 0) FROM ARTICLE_STOCK
    WHERE (STO_IDART = :IDART) AND (STO_CREATION_IDCTR = :IDCTR) INTO :EN_STOCK;
  SUSPEND;
END^

SET TERM ; ^

COMMIT;
