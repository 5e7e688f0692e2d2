#pragma once
#include <QPixmap>
#include <QVector>

// The 26 built-in company logos, indexed from 1 ([0] is empty).
QVector<QPixmap> builtInLogos();
