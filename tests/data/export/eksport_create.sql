DROP TABLE IF EXISTS eksport;
CREATE TABLE eksport ( id INT NOT NULL AUTO_INCREMENT, 
id  default NULL,
Nr INT default NULL,
Navn VARCHAR(30) default NULL,
Antall SMALLINT default NULL,
Lager INT default NULL,
Aktiv CHAR(1) default NULL,
Pris FLOAT default NULL,
Belop DOUBLE default NULL,
Dag DATE default NULL,
Klokke TIME default NULL,
Dato DATETIME default NULL,
Notat BLOB default NULL,
Bilde  default NULL,
PRIMARY KEY (id)
 )
