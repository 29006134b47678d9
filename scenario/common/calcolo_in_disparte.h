// The runs of the alignment computed by a second thread while `scenario build`
// goes on with the rest of the build: the service description, the
// consistency pass, the codes and the diagnostics. The alignment is a strict
// recurrence, so one thread computes every run, in the loader's order; what
// runs beside it is the rest of the work. The windowed tool, the other
// subcommands and the tests compute the runs at once, in one thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "compaction/allineamento.h"

class calcolo_in_disparte : public calcolo_tracciato {
 public:
  // Starts the thread; throws std::system_error when the system cannot.
  calcolo_in_disparte();
  // Waits for the runs given.
  ~calcolo_in_disparte() override;
  calcolo_in_disparte(const calcolo_in_disparte&) = delete;
  calcolo_in_disparte& operator=(const calcolo_in_disparte&) = delete;

  // Queues the run for the thread. Runs go to it in batches of some tens of
  // thousands of metres, so that neither thread waits on the other for each
  // of the thousands of runs of a long route.
  void calcola(const tratto_tracciato& r) override;
  // A third thread makes present the pages of the second half of each
  // column, which the runs reach last, while the second thread computes the
  // first half, taking its pages as it goes.
  void posti_nuovi(char* posti, size_t byte) override;
  // Returns once every run given is computed and the thread has ended: the
  // slots may then be read. No run may be given after it.
  void attendi();

 private:
  void lavora();
  void consegna(bool ultima);

  std::mutex guardia_;
  std::condition_variable segnale_;
  std::deque<tratto_tracciato> coda_;
  bool chiuso_ = false;
  std::vector<tratto_tracciato> lotto_;  // the loader's runs not yet handed over
  int64_t metri_lotto_ = 0;
  std::thread filo_;
  std::thread filo_pagine_;
};

// A computation in a second thread, or none (the runs then computed at once)
// when the system cannot start one.
std::unique_ptr<calcolo_in_disparte> avvia_calcolo_in_disparte();
