// Listing the companies of Caldo.ini when CONEXIONES claims far more entries than the file holds:
// a 1 KB file and a 3.8 KB file, each with CONEXIONES=10000.
#include "base/inifile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

// Builds a Caldo.ini text whose GENERAL section claims 10000 connections while only count CONEXION
// sections follow, numbered from 1. For example, count 9 gives CONEXION1 through CONEXION9, each
// followed by six CRLF-terminated keys.
static QByteArray companies(int count)
{
    QByteArray text = "[GENERAL]\r\nCONEXIONES=10000\r\n";
    for (int i = 1; i <= count; ++i)
        text += "[CONEXION" + QByteArray::number(i) + "]\r\nNOMBRE=Empresa de prueba " + QByteArray::number(i)
                + "\r\nSERVER=empresa.cbdb\r\nDATABASE=CaldoraOne\r\nWS1=\r\nWS2=\r\nWEBSERVICE=0\r\n";
    return text;
}

int main()
{
    QTemporaryDir dir;
    // Each count's file is written once and then listed twenty times.
    for (int count : {9, 36}) {
        const QString path = dir.filePath(QStringLiteral("Caldo%1.ini").arg(count));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        const QByteArray text = companies(count);
        f.write(text);
        f.close();
        std::vector<double> ms;
        qsizetype listed = 0;
        for (int run = 0; run < 20; ++run) {
            QElapsedTimer t;
            t.start();
            listed = readCompanyEntries(path).size();
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        // Sorting lets ms[ms.size() / 2] pick the median. With 20 runs that is index 10, the upper
        // of the two middle values. listed keeps the size from the last run.
        std::sort(ms.begin(), ms.end());
        std::printf("Caldo.ini of %.1f KB, CONEXIONES=10000: %lld companies listed in %.3f ms (median of 20)\n", text.size() / 1024.0,
                    static_cast<long long>(listed), ms[ms.size() / 2]);
    }
    return 0;
}
