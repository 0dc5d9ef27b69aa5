INSERT INTO eksport(id,Nr,Navn,Antall,Lager,Aktiv,Pris,Belop,Dag,Klokke,Dato,Notat,Bilde)
values(0,1,'Rør & <DN50>',-3,65000,1,12.5000,1234.5000,40908.0000,0.2708,36526.5000,0,0);
INSERT INTO eksport(id,Nr,Navn,Antall,Lager,Aktiv,Pris,Belop,Dag,Klokke,Dato,Notat,Bilde)
values(0,2,'Åse O''Hara',NULL,NULL,0,NULL,NULL,NULL,NULL,NULL,0,0);
