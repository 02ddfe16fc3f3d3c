-- The catalogue traduz.dat: three text tables and the settings record.
-- Offset: raw position of the slot's first byte; Tipo: "1" double-byte, "0" single-byte;
-- Tamanho: the slot's size in bytes; Texto: the translation (in Orig, the game's bytes in hex).
CREATE TABLE port ("Offset" INTEGER, "Tipo" TEXT, "Tamanho" INTEGER, "Texto" TEXT);
CREATE TABLE Esp  ("Offset" INTEGER, "Tipo" TEXT, "Tamanho" INTEGER, "Texto" TEXT);
CREATE TABLE Orig ("Offset" INTEGER, "Tipo" TEXT, "Tamanho" INTEGER, "Texto" TEXT);
CREATE TABLE config ("Código" INTEGER PRIMARY KEY AUTOINCREMENT, "Banco1" INTEGER, "Banco2" INTEGER,
  "Banco3" INTEGER, "Banco4" INTEGER, "Preenc1" INTEGER, "Preenc2" INTEGER, "Geral1" INTEGER);
