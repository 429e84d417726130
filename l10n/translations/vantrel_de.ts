<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>MessageBoxes</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Informationen</source>
        <translation>Informationen</translation>
    </message>
    <message>
        <source>Warnung</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Bestätigen</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>&amp;Ja</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;Nein</source>
        <translation>&amp;Nein</translation>
    </message>
</context>
<context>
    <name>Shell</name>
    <message>
        <source>Removable Disk</source>
        <translation>Wechseldatenträger</translation>
    </message>
    <message>
        <source>Local Disk</source>
        <translation>Lokaler Datenträger</translation>
    </message>
    <message>
        <source>Network Drive</source>
        <translation>Netzlaufwerk</translation>
    </message>
    <message>
        <source>CD Drive</source>
        <translation>CD-Laufwerk</translation>
    </message>
    <message>
        <source>RAM Disk</source>
        <translation>RAM-Disk</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Laufwerk</translation>
    </message>
    <message>
        <source>Neuer Ordner</source>
        <translation>Neuer Ordner</translation>
    </message>
    <message>
        <source>Neuer Ordner (%1)</source>
        <translation>Neuer Ordner (%1)</translation>
    </message>
    <message>
        <source>Alle Namen bis %1 sind vergeben</source>
        <translation>Alle Namen bis %1 sind vergeben</translation>
    </message>
    <message>
        <source>/ oder \</source>
        <translation>/ oder \</translation>
    </message>
    <message>
        <source>Ein Name darf kein %1 enthalten</source>
        <translation>Ein Name darf kein %1 enthalten</translation>
    </message>
    <message>
        <source>Neuen Ordner in %1 anlegen ist fehlgeschlagen: %2</source>
        <translation>Neuen Ordner in %1 anlegen ist fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>Laufwerk</source>
        <translation>Laufwerk</translation>
    </message>
    <message>
        <source>Dateiordner</source>
        <translation>Dateiordner</translation>
    </message>
    <message>
        <source>Datei</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>%1-Datei</source>
        <translation>%1-Datei</translation>
    </message>
    <message>
        <source>Umbenennen nach %1 ist fehlgeschlagen</source>
        <translation>Umbenennen nach %1 ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Größe</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Typ</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Geändert</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>no system bus</source>
        <translation>kein Systembus</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>%1 Volume</source>
        <translation>%1 Datenträger</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>Unbekannter Fehler</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>TCommandLine</name>
    <message>
        <source>Usage: vantrel [--help | --version]
Copy a random selection of files into numbered disk folders.

Vantrel opens its window, in which you pick the files, the destination
folder and the medium; F1 there opens the help.

  -h, --help     show this help and exit
      --version  show the version and licence and exit
</source>
        <translation>Aufruf: vantrel [--help | --version]
Kopiert eine zufällige Auswahl von Dateien in nummerierte Disk-Ordner.

Vantrel öffnet sein Fenster, in dem Sie die Dateien, den Zielordner und
das Medium wählen; F1 öffnet dort die Hilfe.

  -h, --help     diese Hilfe zeigen und beenden
      --version  Version und Lizenz zeigen und beenden
</translation>
    </message>
    <message>
        <source>cannot open the window: %1</source>
        <translation>das Fenster lässt sich nicht öffnen: %1</translation>
    </message>
    <message>
        <source>no display (neither DISPLAY nor WAYLAND_DISPLAY is set)</source>
        <translation>kein Bildschirm (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt)</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>Source folders</source>
        <translation>Quellordner</translation>
    </message>
    <message>
        <source>The folder chosen here shows its files in the file list.</source>
        <translation>Der hier gewählte Ordner zeigt seine Dateien in der Dateiliste.</translation>
    </message>
    <message>
        <source>Source files</source>
        <translation>Quelldateien</translation>
    </message>
    <message>
        <source>Select the files to copy from; Ctrl+A selects all of them.</source>
        <translation>Wählen Sie die Dateien, aus denen kopiert wird; Strg+A wählt alle aus.</translation>
    </message>
    <message>
        <source>Destination folder</source>
        <translation>Zielordner</translation>
    </message>
    <message>
        <source>The disk folders Disk001, Disk002 and so on are made in the folder chosen here.</source>
        <translation>Die Disk-Ordner Disk001, Disk002 usw. werden im hier gewählten Ordner angelegt.</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Each disk folder is filled up to the capacity of this medium.</source>
        <translation>Jeder Disk-Ordner wird bis zur Kapazität dieses Mediums gefüllt.</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Copies a random selection of the selected files into disk folders.</source>
        <translation>Kopiert eine zufällige Auswahl der gewählten Dateien in Disk-Ordner.</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>What Vantrel is doing.</source>
        <translation>Was Vantrel gerade tut.</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>How much of the copy is done.</source>
        <translation>Wie viel der Kopie fertig ist.</translation>
    </message>
    <message>
        <source>Make Albums every</source>
        <translation>Alben mit je</translation>
    </message>
    <message>
        <source>Groups the copies of each disk folder into album folders of the number of tracks set beside it.</source>
        <translation>Fasst die Kopien jedes Disk-Ordners in Album-Ordnern mit der daneben eingestellten Zahl von Titeln zusammen.</translation>
    </message>
    <message>
        <source>Tracks per album</source>
        <translation>Titel je Album</translation>
    </message>
    <message>
        <source>Tracks.</source>
        <translation>Titeln.</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source> Source </source>
        <translation> Quelle </translation>
    </message>
    <message>
        <source> Destination </source>
        <translation> Ziel </translation>
    </message>
    <message>
        <source>Free space</source>
        <translation>Freier Platz</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Make Albums every </source>
        <translation>Alben mit je </translation>
    </message>
    <message>
        <source>Verify copies</source>
        <translation>Kopien prüfen</translation>
    </message>
    <message>
        <source>%1 % – Vantrel</source>
        <translation>%1 % – Vantrel</translation>
    </message>
    <message>
        <source>Music files only</source>
        <translation>Nur Musikdateien</translation>
    </message>
    <message>
        <source>A selected folder gives only the music files below it; files selected one by one are always copied.</source>
        <translation>Ein ausgewählter Ordner gibt nur die Musikdateien darunter; einzeln ausgewählte Dateien werden immer kopiert.</translation>
    </message>
    <message>
        <source>Safely remove when done</source>
        <translation>Danach sicher entfernen</translation>
    </message>
    <message>
        <source>After a Copy that ends &quot;Fertig&quot;, the destination&apos;s medium is unmounted and switched off, so it can be pulled.</source>
        <translation>Nach einem Kopieren, das mit „Fertig“ endet, wird das Medium des Ziels ausgehängt und ausgeschaltet, sodass es abgezogen werden kann.</translation>
    </message>
    <message>
        <source>&amp;Ersetzen</source>
        <translation>&amp;Ersetzen</translation>
    </message>
    <message>
        <source>&amp;Hinzufügen</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Abbrechen</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Copying to %1</source>
        <translation>Kopiert nach %1</translation>
    </message>
    <message>
        <source>Kopieren abbrechen?</source>
        <translation>Kopieren abbrechen?</translation>
    </message>
    <message>
        <source>Warte auf das Medium …</source>
        <translation>Warte auf das Medium …</translation>
    </message>
    <message>
        <source>Das Medium ist möglicherweise unvollständig</source>
        <translation>Das Medium ist möglicherweise unvollständig</translation>
    </message>
</context>
<context>
    <name>THelpWindow</name>
    <message>
        <source>Contents</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>Topic</source>
        <translation>Thema</translation>
    </message>
    <message>
        <source>Navigation</source>
        <translation>Navigation</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vorwärts</translation>
    </message>
</context>
<context>
    <name>THookHelpSystem</name>
    <message>
        <source>MS Html Help is not installed on this PC.</source>
        <translation>MS Html Help ist auf diesem PC nicht installiert.</translation>
    </message>
    <message>
        <source>The help file %1 was not found.</source>
        <translation>Die Hilfedatei %1 wurde nicht gefunden.</translation>
    </message>
</context>
<context>
    <name>TMedium</name>
    <message>
        <source>74 min / 650 MB</source>
        <translation>74 Min. / 650 MB</translation>
    </message>
    <message>
        <source>80 min / 700 MB</source>
        <translation>80 Min. / 700 MB</translation>
    </message>
    <message>
        <source>32 MB</source>
        <translation>32 MB</translation>
    </message>
    <message>
        <source>64 MB</source>
        <translation>64 MB</translation>
    </message>
    <message>
        <source>DVD / 4.7 GB</source>
        <translation>DVD / 4,7 GB</translation>
    </message>
    <message>
        <source>DVD DL / 8.5 GB</source>
        <translation>DVD DL / 8,5 GB</translation>
    </message>
    <message>
        <source>BD / 25 GB</source>
        <translation>BD / 25 GB</translation>
    </message>
    <message>
        <source>Free space at destination</source>
        <translation>Freier Platz am Ziel</translation>
    </message>
</context>
<context>
    <name>TRemoval</name>
    <message>
        <source>Werfe das Medium aus …</source>
        <translation>Werfe das Medium aus …</translation>
    </message>
    <message>
        <source>Das Medium kann jetzt entfernt werden</source>
        <translation>Das Medium kann jetzt entfernt werden</translation>
    </message>
    <message>
        <source>Nicht ausgeworfen: %1</source>
        <translation>Nicht ausgeworfen: %1</translation>
    </message>
    <message>
        <source>After a Copy that ends &quot;Fertig&quot;, unmounts the destination&apos;s stick or card and switches it off, so it can be pulled at once.</source>
        <translation>Hängt nach einem Kopieren, das mit „Fertig“ endet, den Stick oder die Karte des Ziels aus und schaltet sie aus, sodass sie sofort abgezogen werden können.</translation>
    </message>
    <message>
        <source>Needs UDisks2, the system&apos;s disk service, which cannot be reached: %1</source>
        <translation>Braucht UDisks2, den Datenträgerdienst des Systems, der nicht erreichbar ist: %1</translation>
    </message>
    <message>
        <source>das Medium wird noch benutzt</source>
        <translation>das Medium wird noch benutzt</translation>
    </message>
    <message>
        <source>nicht erlaubt</source>
        <translation>nicht erlaubt</translation>
    </message>
    <message>
        <source>UDisks2 antwortet nicht</source>
        <translation>UDisks2 antwortet nicht</translation>
    </message>
    <message>
        <source> (nicht ausgeschaltet: %1)</source>
        <translation> (nicht ausgeschaltet: %1)</translation>
    </message>
    <message>
        <source>asking it …</source>
        <translation>wird gefragt …</translation>
    </message>
    <message>
        <source>UDisks2 ist nicht erreichbar: %1</source>
        <translation>UDisks2 ist nicht erreichbar: %1</translation>
    </message>
    <message>
        <source>%1 liegt auf keinem Medium, das sich entfernen lässt</source>
        <translation>%1 liegt auf keinem Medium, das sich entfernen lässt</translation>
    </message>
    <message>
        <source>After a Copy that ends &quot;Fertig&quot;, asks Windows to eject the destination&apos;s stick or card (as &quot;Safely Remove Hardware&quot; does), so it can be pulled at once.</source>
        <translation>Bittet Windows nach einem Kopieren, das mit „Fertig“ endet, den Stick oder die Karte des Ziels auszuwerfen (wie „Hardware sicher entfernen“), sodass sie sofort abgezogen werden können.</translation>
    </message>
    <message>
        <source>kein Medium, das sich entfernen lässt</source>
        <translation>kein Medium, das sich entfernen lässt</translation>
    </message>
    <message>
        <source>das Medium wird noch benutzt (%1)</source>
        <translation>das Medium wird noch benutzt (%1)</translation>
    </message>
    <message>
        <source>Windows lehnt ab (Veto %1)</source>
        <translation>Windows lehnt ab (Veto %1)</translation>
    </message>
    <message>
        <source>Windows lehnt ab (CONFIGRET %1)</source>
        <translation>Windows lehnt ab (CONFIGRET %1)</translation>
    </message>
    <message>
        <source>kein Speicher</source>
        <translation>kein Speicher</translation>
    </message>
    <message>
        <source>kein Thread für die Anfrage</source>
        <translation>kein Thread für die Anfrage</translation>
    </message>
</context>
<context>
    <name>TShellItemMenu</name>
    <message>
        <source>Ö&amp;ffnen</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Umbenennen</source>
        <translation>&amp;Umbenennen</translation>
    </message>
    <message>
        <source>&amp;Neuer Ordner</source>
        <translation>&amp;Neuer Ordner</translation>
    </message>
    <message>
        <source>&amp;Eigenschaften</source>
        <translation>&amp;Eigenschaften</translation>
    </message>
</context>
<context>
    <name>TShellPropertiesDialog</name>
    <message>
        <source>Eigenschaften von %1</source>
        <translation>Eigenschaften von %1</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Ordner:</source>
        <translation>Ordner:</translation>
    </message>
    <message>
        <source>Größe:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>%1 (%2 Bytes)</source>
        <translation>%1 (%2 Bytes)</translation>
    </message>
    <message>
        <source>Typ:</source>
        <translation>Typ:</translation>
    </message>
    <message>
        <source>Geändert:</source>
        <translation>Geändert:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
