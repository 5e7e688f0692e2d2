/*
 * Builds the reconciliation list window for the main menu without showing it.
 */
#include "reconciliation/reconciliation.h"
#include "reconciliation/frmMov_ConciliacionesCon.h"

Window* openConciliaciones() { return new frmMov_ConciliacionesCon; }
