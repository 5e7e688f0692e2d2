#pragma once
// The check with its voucher on one page, run by the report engine: at the top the check itself
// (number, place and date, amount in figures and in words, payee, non-negotiable mark), a framed
// summary of the movement, its journal lines with their totals, and the box in which the person
// who receives the check writes the date, an identity number, the name and a signature.
//
// Lengths in twips from the top-left corner of the section that holds each item; the page
// margins are half an inch (720 twips) on every side. The catalogue-driven check printing moves
// six of the check's items to where a check print format puts them (checkvoucher.h).
#include "platform/report/report.h"

namespace checks {

constexpr int kVoucherMargin = 720;

// The report's layout, without its data and free texts.
rpt::Report arChequeVoucher();

} // namespace checks
