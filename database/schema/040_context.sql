-- Session context of the club database: the schema version every connection can read, and the
-- audit context (employee, centre, program) that a program sets before it writes. The back
-- office's triggers read the audit context; here it is only kept.

SET TERM ^ ;

CREATE TRIGGER BRK_CONNEXION
ACTIVE ON CONNECT POSITION 0
AS
BEGIN
  RDB$SET_CONTEXT('USER_SESSION', 'BRK_VERSION', '4.0.0.0');
END^

CREATE PROCEDURE CONTEXT_ACTIVATION (
  IDEMP BIGINT,
  IDCTR INTEGER,
  PROGRAMME VARCHAR(50)
)
AS
BEGIN
  RDB$SET_CONTEXT('USER_SESSION', 'BRK_IDEMP', IDEMP);
  RDB$SET_CONTEXT('USER_SESSION', 'BRK_IDCTR', IDCTR);
  RDB$SET_CONTEXT('USER_SESSION', 'BRK_PROGRAMME', PROGRAMME);
END^

SET TERM ; ^

COMMIT;
