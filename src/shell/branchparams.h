#pragma once

// Reads the branch's values into the program-wide state through cnAR and
// cnUSER: gKODECAB, gNOCABANG and gBULANAKTIF from TBLPARAMETER, gNAMACABANG
// and gINTERVAL from the branch's TBLCABANG row. Fails with the database's
// description (a missing row gives "Type mismatch" for the offset).
void loadBranchParameters();
