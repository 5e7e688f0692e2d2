#pragma once
// Readers that are not ours (poppler's pdftotext, qpdf, Python's openpyxl), to check the files the
// program writes. A test whose reader is missing is skipped with a notice, and fails when CI is set.
#include <QString>
#include <QStringList>
#include <cstdio>
#include <gtest/gtest.h>

// True when the program is on the PATH.
bool haveProgram(const QString& program);
// True when python3 can import openpyxl.
bool haveOpenpyxl();

// Runs a program to its end (at most `timeoutMs`); its standard output in *out and
// its standard error in *err. Returns the exit code, -1 when it could not run or timed out.
int runProgram(const QString& program, const QStringList& args, QByteArray* out, QByteArray* err = nullptr, int timeoutMs = 60000,
               const QByteArray& input = QByteArray());
// Runs a Python script with python3; its output as above.
int runPython(const QString& script, const QStringList& args, QByteArray* out, QByteArray* err = nullptr);

// Checks a PDF's structure with qpdf --check (cross-reference, trailer, object streams), which
// pdftotext forgives: adds a test failure with qpdf's findings when it finds a fault or warns. Every
// test that reads a PDF back calls it (pdfText, pdfWords do).
void checkPdfStructure(const QString& path);

#define REQUIRE_READER(available, what)                                                               \
    do {                                                                                              \
        if (!(available)) {                                                                           \
            if (qEnvironmentVariableIsSet("CI"))                                                      \
                FAIL() << what << " is missing and CI requires it";                                   \
            std::fprintf(stderr, "NOTICE: %s is missing: this test is skipped\n", what);            \
            GTEST_SKIP() << what << " is missing";                                                    \
        }                                                                                             \
    } while (0)

// pdftotext reads the text of the PDFs the program writes, and qpdf checks how they are built.
#define REQUIRE_PDF_READERS() REQUIRE_READER(haveProgram("pdftotext") && haveProgram("qpdf"), "pdftotext (poppler-utils) and qpdf")
