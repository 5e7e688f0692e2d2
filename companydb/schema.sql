-- Company database of the bank-accounts module: version 1 of its schema.
-- This file is never edited: a change of the schema is a new step in upgrade.cpp, which brings
-- older companies and new ones alike to the current version.
--
-- Type names (each back-end reads them in its own words, see dialect.h):
--   AMOUNT      money in whole ten-thousandths (answered as amounts)
--   DATE        a day; DATETIME a day and a time to the second (ISO text on the embedded file)
--   DOUBLE PRECISION  rates with eight decimals, measures
--   INTEGER, BIGINT   whole numbers (64-bit); VARCHAR(n), CHAR(1) texts; BLOB bytes

-- The schema's version: one row.
CREATE TABLE EsquemaVersion (
    Version  INTEGER NOT NULL,
    Fecha    DATETIME
);

CREATE TABLE SYSDATA (
    NOMCORP              VARCHAR(150) NOT NULL,
    MONEDA_VENTA         VARCHAR(5),
    LOGO_INDEX           INTEGER,
    LOGO                 BLOB,
    ContaFormatoCuentas  VARCHAR(50),
    CBVER                VARCHAR(20),
    DIRECCION            VARCHAR(200),
    NIT                  VARCHAR(20)
);

-- Keys that must never repeat are taken from here inside the writing call.
CREATE TABLE Correlativos (
    Tabla   VARCHAR(50) PRIMARY KEY,
    Ultimo  BIGINT NOT NULL
);

CREATE TABLE Usuarios (
    IdUsuario          VARCHAR(20) PRIMARY KEY,
    Nombre             VARCHAR(100) NOT NULL,
    Clave              VARCHAR(200) NOT NULL,
    Activo             CHAR(1) NOT NULL DEFAULT 'S',
    ResetPassword      INTEGER NOT NULL DEFAULT 0,
    LastLogin          DATETIME,
    IdUsuarioCrea      VARCHAR(20),
    FechaCrea          DATETIME
);

CREATE TABLE Modulos (
    IdModulo  VARCHAR(5) PRIMARY KEY,
    Nombre    VARCHAR(100) NOT NULL
);

CREATE TABLE UsuariosModulos (
    IdUsuario  VARCHAR(20) NOT NULL REFERENCES Usuarios(IdUsuario),
    IdModulo   VARCHAR(5) NOT NULL REFERENCES Modulos(IdModulo),
    PRIMARY KEY (IdUsuario, IdModulo)
);

CREATE TABLE Parametros (
    Parametro  VARCHAR(50) PRIMARY KEY,
    Valor      VARCHAR(250)
);

-- Menu groups (Tipo 'G'), options (Tipo 'O') and rights that are not shown as options (Tipo 'P').
CREATE TABLE Menu (
    IdTabla   INTEGER PRIMARY KEY,
    IdModulo  VARCHAR(5) NOT NULL REFERENCES Modulos(IdModulo),
    IdMenu    VARCHAR(10) NOT NULL,
    IdPadre   VARCHAR(10),
    Nombre    VARCHAR(100) NOT NULL,
    Tipo      CHAR(1) NOT NULL,
    Orden     INTEGER NOT NULL DEFAULT 0,
    UNIQUE (IdModulo, IdMenu)
);

CREATE TABLE MenuPermisos (
    IdUsuario  VARCHAR(20) NOT NULL REFERENCES Usuarios(IdUsuario),
    IdMenu     VARCHAR(10) NOT NULL,
    PRIMARY KEY (IdUsuario, IdMenu)
);

-- A user's favourite options. The favourites list hands out IdFavorito as the
-- row's IdTabla, so removing one (which names no user) touches only that row.
CREATE TABLE MenuFavoritos (
    IdFavorito  INTEGER PRIMARY KEY,
    IdUsuario   VARCHAR(20) NOT NULL REFERENCES Usuarios(IdUsuario),
    IdTabla     INTEGER NOT NULL REFERENCES Menu(IdTabla),
    UNIQUE (IdUsuario, IdTabla)
);

CREATE TABLE Monedas (
    IdMoneda     VARCHAR(5) PRIMARY KEY,
    Descripcion  VARCHAR(50) NOT NULL,
    Simbolo      VARCHAR(5),
    Nombre       VARCHAR(50),       -- name used when amounts are written in words
    Activa       CHAR(1) NOT NULL DEFAULT 'S'
);

CREATE TABLE Bancos (
    IdBanco            VARCHAR(3) PRIMARY KEY,
    Banco              VARCHAR(50) NOT NULL,
    IdUsuarioCrea      VARCHAR(20),
    FechaCrea          DATETIME,
    IdUsuarioModifica  VARCHAR(20),
    FechaModifica      DATETIME
);

-- Chart of accounts. TipoCuenta 'D' detail (postable), 'G' group.
-- Sucursal, CentroCosto, Seccion: 'S' when the account requires them.
CREATE TABLE ContaCuentas (
    IdCuenta     VARCHAR(30) PRIMARY KEY,
    Cuenta       VARCHAR(150) NOT NULL,
    TipoCuenta   CHAR(1) NOT NULL,
    Naturaleza   CHAR(1),
    Sucursal     CHAR(1) NOT NULL DEFAULT 'N',
    CentroCosto  CHAR(1) NOT NULL DEFAULT 'N',
    Seccion      CHAR(1) NOT NULL DEFAULT 'N',
    Activa       CHAR(1) NOT NULL DEFAULT 'S'
);

CREATE TABLE ContaSucursales (
    IdSucursal  VARCHAR(10) PRIMARY KEY,
    Sucursal    VARCHAR(100) NOT NULL
);

CREATE TABLE ContaCentrosCosto (
    IdSucursal     VARCHAR(10) NOT NULL REFERENCES ContaSucursales(IdSucursal),
    IdCentroCosto  VARCHAR(10) NOT NULL,
    CentroCosto    VARCHAR(100) NOT NULL,
    PRIMARY KEY (IdSucursal, IdCentroCosto)
);

CREATE TABLE ContaSecciones (
    IdSucursal     VARCHAR(10) NOT NULL,
    IdCentroCosto  VARCHAR(10) NOT NULL,
    IdSeccion      VARCHAR(10) NOT NULL,
    Seccion        VARCHAR(100) NOT NULL,
    PRIMARY KEY (IdSucursal, IdCentroCosto, IdSeccion)
);

CREATE TABLE BancosCuentas (
    IdTabla             INTEGER PRIMARY KEY,
    IdBanco             VARCHAR(3) NOT NULL REFERENCES Bancos(IdBanco),
    Cuenta              VARCHAR(20) NOT NULL,
    NombreCuenta        VARCHAR(100) NOT NULL,
    IdMoneda            VARCHAR(5) NOT NULL REFERENCES Monedas(IdMoneda),
    IdCuenta            VARCHAR(30),
    Enc_Transferencias  VARCHAR(50),
    Comision_Transf     AMOUNT NOT NULL DEFAULT 0,
    IdCuentaCHR         VARCHAR(30),
    CobroCHR            AMOUNT NOT NULL DEFAULT 0,
    CuentaSAP           VARCHAR(15),
    Activa              CHAR(1) NOT NULL DEFAULT 'S',
    IdUsuarioCrea       VARCHAR(20),
    FechaCrea           DATETIME,
    IdUsuarioModifica   VARCHAR(20),
    FechaModifica       DATETIME,
    UNIQUE (IdBanco, Cuenta)
);

CREATE TABLE BancosFormatos (
    IdFormato          INTEGER PRIMARY KEY,
    Descripcion        VARCHAR(50) NOT NULL,
    Largo              DOUBLE PRECISION NOT NULL,
    IdUsuarioCrea      VARCHAR(20),
    FechaCrea          DATETIME,
    IdUsuarioModifica  VARCHAR(20),
    FechaModifica      DATETIME
);

-- The items a check print format places, and where each format places them.
CREATE TABLE BancosFormatosParametros (
    IdParametro  INTEGER PRIMARY KEY,
    Detalle      VARCHAR(100) NOT NULL
);

CREATE TABLE BancosFormatosDet (
    IdFormato    INTEGER NOT NULL REFERENCES BancosFormatos(IdFormato),
    IdParametro  INTEGER NOT NULL REFERENCES BancosFormatosParametros(IdParametro),
    X            DOUBLE PRECISION NOT NULL DEFAULT 0,
    Y            DOUBLE PRECISION NOT NULL DEFAULT 0,
    F            DOUBLE PRECISION NOT NULL DEFAULT 0,
    PRIMARY KEY (IdFormato, IdParametro)
);

-- Check-number ranges. Actual is the next number the range hands out.
CREATE TABLE BancosCorrelativos (
    IdTabla            INTEGER PRIMARY KEY,
    IdBancoCuenta      INTEGER NOT NULL REFERENCES BancosCuentas(IdTabla),
    Descripcion        VARCHAR(50) NOT NULL,
    Inicial            BIGINT NOT NULL,
    Final              BIGINT NOT NULL,
    Actual             BIGINT NOT NULL,
    IdFormato          INTEGER NOT NULL DEFAULT 0,
    Estado             CHAR(1) NOT NULL DEFAULT 'I',
    UltimoEntregado    BIGINT,
    IdUsuarioCrea      VARCHAR(20),
    FechaCrea          DATETIME,
    IdUsuarioModifica  VARCHAR(20),
    FechaModifica      DATETIME
);

-- Numbers handed back unused; they are handed out again first.
CREATE TABLE BancosCorrelativosDevueltos (
    IdCorrelativo  INTEGER NOT NULL REFERENCES BancosCorrelativos(IdTabla),
    Numero         BIGINT NOT NULL,
    PRIMARY KEY (IdCorrelativo, Numero)
);

-- Numbers already handed out, so a number never goes out twice.
CREATE TABLE BancosCorrelativosUsados (
    IdCorrelativo  INTEGER NOT NULL REFERENCES BancosCorrelativos(IdTabla),
    Numero         BIGINT NOT NULL,
    PRIMARY KEY (IdCorrelativo, Numero)
);

-- Transaction types. Tipo 'C' credit (money in), 'D' debit (money out).
CREATE TABLE BancosTransacciones (
    IdTipoTransaccion  INTEGER PRIMARY KEY,
    Codigo             VARCHAR(5) NOT NULL UNIQUE,
    Descripcion        VARCHAR(100) NOT NULL,
    Tipo               CHAR(1) NOT NULL,
    IdUsuarioCrea      VARCHAR(20),
    FechaCrea          DATETIME,
    IdUsuarioModifica  VARCHAR(20),
    FechaModifica      DATETIME
);

CREATE TABLE BancosTransaccionesUsuarios (
    IdTipoTransaccion  INTEGER NOT NULL REFERENCES BancosTransacciones(IdTipoTransaccion),
    IdUsuario          VARCHAR(20) NOT NULL REFERENCES Usuarios(IdUsuario),
    PRIMARY KEY (IdTipoTransaccion, IdUsuario)
);

-- One rate per currency and operation date.
CREATE TABLE BancosTasas (
    IdTabla           INTEGER PRIMARY KEY,
    IdMoneda          VARCHAR(5) NOT NULL REFERENCES Monedas(IdMoneda),
    FechaOperaciones  DATE NOT NULL,
    Tasa              DOUBLE PRECISION NOT NULL,
    IdUsuario         VARCHAR(20),
    Fecha             DATETIME,
    Estado            VARCHAR(10) NOT NULL DEFAULT 'Activa',
    UNIQUE (IdMoneda, FechaOperaciones)
);

-- Bank movements. Estado in version 1: 'P' pending, 'A' applied, 'N' void ("anulado"), 'R' reserved;
-- from version 2 (upgrade.cpp): 'P' pending, 'R' applied, 'A' void, and Numero is a whole number.
CREATE TABLE BancosMovimientos (
    IdTabla             INTEGER PRIMARY KEY,
    IdTipoTransaccion   INTEGER NOT NULL REFERENCES BancosTransacciones(IdTipoTransaccion),
    IdBancoCuenta       INTEGER NOT NULL REFERENCES BancosCuentas(IdTabla),
    Numero              VARCHAR(20),
    Fecha               DATE NOT NULL,
    IdMoneda            VARCHAR(5) NOT NULL REFERENCES Monedas(IdMoneda),
    Tasa                DOUBLE PRECISION NOT NULL DEFAULT 1,
    TasaConta           DOUBLE PRECISION NOT NULL DEFAULT 1,
    vEfectivo           AMOUNT NOT NULL DEFAULT 0,
    vChequePropio       AMOUNT NOT NULL DEFAULT 0,
    vChequeOtrosLocal   AMOUNT NOT NULL DEFAULT 0,
    vChequeOtrosExt     AMOUNT NOT NULL DEFAULT 0,
    Valor               AMOUNT NOT NULL DEFAULT 0,   -- in the movement's currency
    Total               AMOUNT NOT NULL DEFAULT 0,   -- in the account's currency
    Observaciones       VARCHAR(500),
    NombreChequeCuenta  VARCHAR(150),
    Estado              CHAR(1) NOT NULL DEFAULT 'P',
    TipoConcilia        INTEGER NOT NULL DEFAULT 1,
    IdCorrelativo       INTEGER,
    IdMovimientoRel     INTEGER,
    Conciliado          CHAR(1) NOT NULL DEFAULT 'N',
    IdConciliacion      INTEGER,
    IdUsuarioCrea       VARCHAR(20),
    FechaCrea           DATETIME,
    IdUsuarioModifica   VARCHAR(20),
    FechaModifica       DATETIME,
    IdUsuarioAnula      VARCHAR(20),
    FechaAnula          DATETIME
);
CREATE INDEX BancosMovimientosCuentaFecha ON BancosMovimientos (IdBancoCuenta, Fecha);

-- Journal lines of a movement, in the movement's currency.
CREATE TABLE BancosMovimientosDiario (
    IdTabla        INTEGER PRIMARY KEY,
    IdMovimiento   INTEGER NOT NULL REFERENCES BancosMovimientos(IdTabla),
    IdCuenta       VARCHAR(30) NOT NULL,
    IdSucursal     VARCHAR(10),
    IdCentroCosto  VARCHAR(10),
    IdSeccion      VARCHAR(10),
    Debe           AMOUNT NOT NULL DEFAULT 0,
    Haber          AMOUNT NOT NULL DEFAULT 0
);
CREATE INDEX BancosMovimientosDiarioMov ON BancosMovimientosDiario (IdMovimiento);

-- Reconciliations: one per account and period (MM-YYYY). Estado 'A' open, 'C' closed.
CREATE TABLE BancosConciliaciones (
    IdConciliacion     INTEGER PRIMARY KEY,
    IdBancoCuenta      INTEGER NOT NULL REFERENCES BancosCuentas(IdTabla),
    Periodo            VARCHAR(7) NOT NULL,
    SaldoInicial       AMOUNT NOT NULL DEFAULT 0,
    Estado             CHAR(1) NOT NULL DEFAULT 'A',
    IdUsuarioCrea      VARCHAR(20),
    FechaCrea          DATETIME,
    IdUsuarioModifica  VARCHAR(20),
    FechaModifica      DATETIME,
    UNIQUE (IdBancoCuenta, Periodo)
);

-- Marks of a reconciliation: which movements the bank statement shows.
CREATE TABLE BancosConciliacionesDet (
    IdConciliacion  INTEGER NOT NULL REFERENCES BancosConciliaciones(IdConciliacion),
    IdMovimiento    INTEGER NOT NULL REFERENCES BancosMovimientos(IdTabla),
    FechaBanco      DATE,
    IdUsuario       VARCHAR(20),
    Fecha           DATETIME,
    PRIMARY KEY (IdConciliacion, IdMovimiento)
);

-- Amounts reserved on a movement (released by the reserve release screen).
CREATE TABLE BancosReservas (
    IdReserva       INTEGER PRIMARY KEY,
    IdMovimiento    INTEGER NOT NULL REFERENCES BancosMovimientos(IdTabla),
    Monto           AMOUNT NOT NULL,
    Estado          CHAR(1) NOT NULL DEFAULT 'R',
    IdUsuario       VARCHAR(20),
    Fecha           DATETIME,
    IdUsuarioLibera VARCHAR(20),
    FechaLibera     DATETIME
);

-- Customer receipts that deposits settle (accounts receivable).
CREATE TABLE CobrosRecibos (
    IdRecibo       INTEGER PRIMARY KEY,
    Numero         VARCHAR(20) NOT NULL,
    Cliente        VARCHAR(150) NOT NULL,
    Fecha          DATE NOT NULL,
    IdMoneda       VARCHAR(5) NOT NULL,
    Monto          AMOUNT NOT NULL,
    IdMovimiento   INTEGER REFERENCES BancosMovimientos(IdTabla),
    Estado         CHAR(1) NOT NULL DEFAULT 'P'
);
