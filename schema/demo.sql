-- Demo data for a fresh user database: two companies, a handful of users that cover the login
-- cases (with and without password, inactive, exempt from the profile checks, allowed to edit
-- their parameters or to choose the disk), one project with five programs and their menus,
-- parameter sets and a few contacts for the agenda.
--
-- Plain INSERTs only, one per statement, so the script splitter can run it statement by
-- statement. Line feeds inside the parameter-set texts are written as ASCII_CHAR(10).

-- Security profiles.
INSERT INTO PROFILI (CODICE, LIVELLOPREDEFINITO) VALUES (1, 'COMPLETO');
INSERT INTO PROFILI (CODICE, LIVELLOPREDEFINITO) VALUES (2, 'OPERATORE');

-- Programs. Every ICONA here is drawn into Grafica by the demo set-up; Utilità has none.
INSERT INTO PROGRAMMI (CODICE, DESCRIZIONE, ICONA) VALUES (10, 'Anagrafiche', 'anagrafiche.ico');
INSERT INTO PROGRAMMI (CODICE, DESCRIZIONE, ICONA) VALUES (20, 'Contabilità', 'contabilita.ico');
INSERT INTO PROGRAMMI (CODICE, DESCRIZIONE, ICONA) VALUES (30, 'Magazzino', 'magazzino.ico');
INSERT INTO PROGRAMMI (CODICE, DESCRIZIONE, ICONA) VALUES (40, 'Agenda', 'agenda.ico');
INSERT INTO PROGRAMMI (CODICE, DESCRIZIONE, ICONA) VALUES (50, 'Utilità', '');

-- Project 1 is the whole office suite; project 2 a reduced one for the second company.
INSERT INTO DETTPROGETTI (PROGETTO, PROGRAMMA) VALUES (1, 10);
INSERT INTO DETTPROGETTI (PROGETTO, PROGRAMMA) VALUES (1, 20);
INSERT INTO DETTPROGETTI (PROGETTO, PROGRAMMA) VALUES (1, 30);
INSERT INTO DETTPROGETTI (PROGETTO, PROGRAMMA) VALUES (1, 40);
INSERT INTO DETTPROGETTI (PROGETTO, PROGRAMMA) VALUES (1, 50);
INSERT INTO DETTPROGETTI (PROGETTO, PROGRAMMA) VALUES (2, 10);
INSERT INTO DETTPROGETTI (PROGETTO, PROGRAMMA) VALUES (2, 40);

-- The menus of the programs come with the module libraries that the program ships: each
-- module's items are in the text file beside its library (modules/Anagrafi/Anagrafi.voci,
-- Rubrivo.voci, Articoli.voci), which "velkora-admin demo" installs as "velkora-admin modulo"
-- installs any module's. Every leaf and quick item opens a window of its module: the customers
-- and suppliers of Anagrafi and the items of Articoli, on the archive of the user's company, or
-- the agenda of Rubrivo, with its call-log row and window handle (the function ending in X) or
-- without them (the one ending in D). The accounting windows come with their own module; until
-- then that program reaches the contacts only.

-- Access levels of the operator profile.
INSERT INTO DETTPROF (PROFILO, PROGRAMMA, MENU, LIVELLO) VALUES (2, 10, 110, 'LETTURA');
INSERT INTO DETTPROF (PROFILO, PROGRAMMA, MENU, LIVELLO) VALUES (2, 10, 120, 'NESSUNO');
INSERT INTO DETTPROF (PROFILO, PROGRAMMA, MENU, LIVELLO) VALUES (2, 20, 2, 'LETTURA');

-- Users. The parameter-set text of each (VELKORA) is the one the program rebuilds from his
-- TABVELKORA rows: sections sorted by name, lines by PROGRESSIVO, a line feed after each line.
INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA, VELKORA, ACCESSOVELKORA, PROFILOSICUREZZA, PROGETTO, MANTIENISTDMIN, ULTIMODISCOSCELTO, ABILITASCELTADISCO, UTENTEINATTIVO) VALUES (1, 'Mario Rossi', 'rossi', 'ROSSI SRL',
  '[BIANCHI SPA]' || ASCII_CHAR(10) ||
  'AperturaAgenda=NO' || ASCII_CHAR(10) ||
  'ListinoAttivo=Inverno 2024' || ASCII_CHAR(10) ||
  'PercorsoArchivi=c:\Velkora\Archivi\Bianchi' || ASCII_CHAR(10) ||
  'ArchivioDitta=Archivi\Bianchi\ditta.fdb' || ASCII_CHAR(10) ||
  '[ROSSI SRL]' || ASCII_CHAR(10) ||
  'AperturaAgenda=SI' || ASCII_CHAR(10) ||
  'DllAperturaAgenda=Rubrivo.dll' || ASCII_CHAR(10) ||
  'FunzioneAperturaAgenda=ShowContattAgendaFormX' || ASCII_CHAR(10) ||
  'ListinoAttivo=Estate 2024' || ASCII_CHAR(10) ||
  'PercorsoArchivi=c:\Velkora\Archivi\Rossi' || ASCII_CHAR(10) ||
  'ArchivioDitta=Archivi\Rossi\ditta.fdb' || ASCII_CHAR(10),
  '1', 1, 1, '0', NULL, '0', '0');
INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA, VELKORA, ACCESSOVELKORA, PROFILOSICUREZZA, PROGETTO, MANTIENISTDMIN, ULTIMODISCOSCELTO, ABILITASCELTADISCO, UTENTEINATTIVO) VALUES (2, 'Giulia Bianchi', NULL, 'BIANCHI SPA',
  '[BIANCHI SPA]' || ASCII_CHAR(10) ||
  'ListinoAttivo=Inverno 2024' || ASCII_CHAR(10) ||
  'PercorsoArchivi=d:\Dati\Bianchi' || ASCII_CHAR(10) ||
  'ArchivioDitta=Archivi\Bianchi\ditta.fdb' || ASCII_CHAR(10) ||
  '[ROSSI SRL]' || ASCII_CHAR(10) ||
  'ListinoAttivo=Primavera 2024' || ASCII_CHAR(10) ||
  'ArchivioDitta=Archivi\Rossi\ditta.fdb' || ASCII_CHAR(10),
  '0', 2, 2, '0', 'd', '1', NULL);
INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA, VELKORA, ACCESSOVELKORA, PROFILOSICUREZZA, PROGETTO, MANTIENISTDMIN, ULTIMODISCOSCELTO, ABILITASCELTADISCO, UTENTEINATTIVO) VALUES (3, 'Luca Verdi', '', 'ROSSI SRL',
  '[ROSSI SRL]' || ASCII_CHAR(10) ||
  'AperturaAgenda=si' || ASCII_CHAR(10) ||
  'ListinoAttivo=Estate 2024' || ASCII_CHAR(10) ||
  'ArchivioDitta=Archivi\Rossi\ditta.fdb' || ASCII_CHAR(10),
  NULL, 2, 1, NULL, NULL, NULL, '0');
INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA, VELKORA, ACCESSOVELKORA, PROFILOSICUREZZA, PROGETTO, MANTIENISTDMIN, ULTIMODISCOSCELTO, ABILITASCELTADISCO, UTENTEINATTIVO) VALUES (4, 'Amministratore', 'Velkora2024', 'ROSSI SRL',
  '[BIANCHI SPA]' || ASCII_CHAR(10) ||
  'ListinoAttivo=Generale' || ASCII_CHAR(10) ||
  'ArchivioDitta=Archivi\Bianchi\ditta.fdb' || ASCII_CHAR(10) ||
  '[ROSSI SRL]' || ASCII_CHAR(10) ||
  'ListinoAttivo=Generale' || ASCII_CHAR(10) ||
  'ArchivioDitta=Archivi\Rossi\ditta.fdb' || ASCII_CHAR(10),
  '1', NULL, 1, '1', NULL, NULL, NULL);
INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA, VELKORA, ACCESSOVELKORA, PROFILOSICUREZZA, PROGETTO, MANTIENISTDMIN, ULTIMODISCOSCELTO, ABILITASCELTADISCO, UTENTEINATTIVO) VALUES (5, 'Paolo Neri', 'neri', 'ROSSI SRL', NULL, '0', 2, 1, '0', NULL, '0', '1');
INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA, VELKORA, ACCESSOVELKORA, PROFILOSICUREZZA, PROGETTO, MANTIENISTDMIN, ULTIMODISCOSCELTO, ABILITASCELTADISCO, UTENTEINATTIVO) VALUES (6, 'Anna Esposito', NULL, 'BIANCHI SPA', NULL, '0', 2, NULL, '0', NULL, '0', '0');

-- Parameter rows matching the texts above.
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (1, 'ROSSI SRL', 'AperturaAgenda', 'SI', 1);
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (1, 'ROSSI SRL', 'DllAperturaAgenda', 'Rubrivo.dll', 2);
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (1, 'ROSSI SRL', 'FunzioneAperturaAgenda', 'ShowContattAgendaFormX', 3);
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (1, 'ROSSI SRL', 'ListinoAttivo', 'Estate 2024', 4);
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (1, 'ROSSI SRL', 'PercorsoArchivi', 'c:\Velkora\Archivi\Rossi', 5);
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (1, 'BIANCHI SPA', 'AperturaAgenda', 'NO', 6);
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (1, 'BIANCHI SPA', 'ListinoAttivo', 'Inverno 2024', 7);
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (1, 'BIANCHI SPA', 'PercorsoArchivi', 'c:\Velkora\Archivi\Bianchi', 8);
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (2, 'BIANCHI SPA', 'ListinoAttivo', 'Inverno 2024', 1);
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (2, 'BIANCHI SPA', 'PercorsoArchivi', 'd:\Dati\Bianchi', 2);
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (2, 'ROSSI SRL', 'ListinoAttivo', 'Primavera 2024', 3);
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (3, 'ROSSI SRL', 'AperturaAgenda', 'si', 1);
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (3, 'ROSSI SRL', 'ListinoAttivo', 'Estate 2024', 2);
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (4, 'ROSSI SRL', 'ListinoAttivo', 'Generale', 1);
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (4, 'BIANCHI SPA', 'ListinoAttivo', 'Generale', 2);
-- The archive of each company (its customers and suppliers), relative to the program folder;
-- the demo set-up lays out every archive named here.
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (1, 'ROSSI SRL', 'ArchivioDitta', 'Archivi\Rossi\ditta.fdb', 9);
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (1, 'BIANCHI SPA', 'ArchivioDitta', 'Archivi\Bianchi\ditta.fdb', 10);
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (2, 'BIANCHI SPA', 'ArchivioDitta', 'Archivi\Bianchi\ditta.fdb', 4);
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (2, 'ROSSI SRL', 'ArchivioDitta', 'Archivi\Rossi\ditta.fdb', 5);
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (3, 'ROSSI SRL', 'ArchivioDitta', 'Archivi\Rossi\ditta.fdb', 3);
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (4, 'ROSSI SRL', 'ArchivioDitta', 'Archivi\Rossi\ditta.fdb', 3);
INSERT INTO TABVELKORA (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) VALUES (4, 'BIANCHI SPA', 'ArchivioDitta', 'Archivi\Bianchi\ditta.fdb', 4);

-- One session of Mario Rossi left open from an earlier day and one closed normally, for the
-- open-sessions window.
INSERT INTO NORVILOG (CODICESESSIONE, DATAAPERTURA, ORAAPERTURA, CODICEUTENTE, DATACHIUSURA, ORACHIUSURA) VALUES (GEN_ID(CODICESESSIONENORVILOG, 1), '03/14/2024', '08:45:10', 1, NULL, NULL);
INSERT INTO NORVILOG (CODICESESSIONE, DATAAPERTURA, ORAAPERTURA, CODICEUTENTE, DATACHIUSURA, ORACHIUSURA) VALUES (GEN_ID(CODICESESSIONENORVILOG, 1), '03/15/2024', '09:02:31', 1, '03/15/2024', '17:58:04');

-- Contacts of the agenda.
INSERT INTO RUBRICA (CODICE, UTENTE, NOME, TELEFONO, EMAIL, NOTE) VALUES (GEN_ID(CODICERUBRICACOUNTER, 1), 1, 'Studio Marchetti', '02 5551234', 'info@studiomarchetti.it', 'Commercialista, chiamare il martedì');
INSERT INTO RUBRICA (CODICE, UTENTE, NOME, TELEFONO, EMAIL, NOTE) VALUES (GEN_ID(CODICERUBRICACOUNTER, 1), 1, 'Trasporti Colombo', '030 7712345', 'ordini@trasporticolombo.it', 'Ritiri entro le 11');
INSERT INTO RUBRICA (CODICE, UTENTE, NOME, TELEFONO, EMAIL, NOTE) VALUES (GEN_ID(CODICERUBRICACOUNTER, 1), 1, 'Francesca Ricci', '347 1122334', 'f.ricci@example.it', NULL);
INSERT INTO RUBRICA (CODICE, UTENTE, NOME, TELEFONO, EMAIL, NOTE) VALUES (GEN_ID(CODICERUBRICACOUNTER, 1), 2, 'Cartiera Fontana', '0521 998877', 'vendite@cartierafontana.it', 'Fornitore carta');
INSERT INTO RUBRICA (CODICE, UTENTE, NOME, TELEFONO, EMAIL, NOTE) VALUES (GEN_ID(CODICERUBRICACOUNTER, 1), 3, 'Officina Greco', '06 4455667', NULL, 'Manutenzione furgoni');

-- Where Mario Rossi left the main window.
INSERT INTO STOPOS1 (CodiceSituazione, CodiceUtente, CodiceProgetto, PosX, PosY, DimX, DimY) VALUES (1, 1, 1, 120, 80, 900, 640);
