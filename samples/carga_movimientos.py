#!/usr/bin/python3
"""Writes carga_movimientos.xlsx, the sample file of the bulk load of movements (menu option BM09).

Each row deposits the amount of one pending receipt of the demo company (RC 5002 to RC 5006) and
settles it. Column A receives the key of the movement each row creates. Run again to date the
deposits yesterday:  /usr/bin/python3 samples/carga_movimientos.py [FILE.xlsx]
"""
import datetime
import sys

import openpyxl
from openpyxl.styles import Alignment, Font, PatternFill

HEADERS = ["Llave", "Tipo", "Cuenta", "Moneda", "Numero", "Fecha", "Efectivo", "Cheques propios",
           "Cheques otros bancos", "Cheques exterior", "Tasa", "Tasa contable", "Observaciones",
           "Sucursal", "Centro de costo", "Seccion", "Cuenta contable", "Transaccion CxC",
           "Recibo", "Cliente"]

# receipt, customer, bank account, branch, cash, own-bank checks, other banks' checks
DEPOSITS = [
    (5002, "C0002", 1, "01", 774.50, 0, 0),
    (5003, "C0003", 1, "01", 500.00, 411.75, 0),
    (5004, "C0004", 1, "01", 0, 0, 1049.00),
    (5005, "C0005", 3, "02", 1186.25, 0, 0),
    (5006, "C0006", 1, "01", 323.50, 1000.00, 0),
]


def main(path):
    day = datetime.date.today() - datetime.timedelta(days=1)
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Movimientos"
    ws.append(HEADERS)
    for n, (receipt, customer, account, branch, cash, own, other) in enumerate(DEPOSITS, start=1):
        ws.append([None, 1, account, "GTQ", 990100 + n, day, cash, own, other, 0, 1, 1,
                   "Depósito del recibo RC %d" % receipt, branch, None, None, "1102001", "RC",
                   receipt, customer])
        ws.cell(row=n + 1, column=6).number_format = "dd/mm/yyyy"
        for c in range(7, 11):
            ws.cell(row=n + 1, column=c).number_format = "#,##0.00"
    for cell in ws[1]:
        cell.font = Font(bold=True)
        cell.fill = PatternFill("solid", fgColor="DDEBF7")
        cell.alignment = Alignment(horizontal="center", wrap_text=True)
    for letter, width in zip("ABCDEFGHIJKLMNOPQRST",
                             [10, 6, 7, 8, 10, 12, 11, 11, 11, 11, 6, 8, 30, 9, 9, 8, 14, 10, 8, 9]):
        ws.column_dimensions[letter].width = width

    notes = wb.create_sheet("Instrucciones")
    notes["A1"] = "Carga de movimientos desde Excel (opción BM09)"
    notes["A1"].font = Font(bold=True, size=14)
    lines = [
        "La hoja 1 lleva un movimiento por fila desde la fila 2; la carga se detiene en la primera fila sin Tipo (columna B).",
        "Columna A: la llave del movimiento creado; la escribe la carga.",
        "B tipo de transacción, C cuenta bancaria, D moneda, E número del documento, F fecha.",
        "G a J: efectivo, cheques propios, cheques de otros bancos locales y del exterior; K tasa, L tasa contable.",
        "M observaciones; N a Q: sucursal, centro de costo, sección y cuenta contable de la contrapartida.",
        "R, S y T: transacción de cuentas por cobrar, número del recibo y cliente del recibo que el depósito liquida.",
    ]
    for i, text in enumerate(lines, start=3):
        notes.cell(row=i, column=1, value=text)
    notes.column_dimensions["A"].width = 110
    wb.save(path)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "carga_movimientos.xlsx")
