-- Sequences of the club database. IDGENERIQUE gives every new key; the others number contracts,
-- invoices and short-lived rows (passage codes, kiosk usage).
CREATE SEQUENCE IDGENERIQUE;
CREATE SEQUENCE IDNUMCONTRAT;
CREATE SEQUENCE IDFACTURE;
CREATE SEQUENCE IDTEMPORAIRE;
COMMIT;
