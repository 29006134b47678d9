// The runs of the alignment computed by a second thread while `scenario build`
// goes on with the rest of the load: the line description past the curves,
// the service description, the consistency pass and the codes. The alignment
// is a strict recurrence, so one thread at a time computes the runs, in the
// loader's order; what runs beside it is the rest of the work. The windowed tool, the other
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
  // Computes the runs given and waits for the threads.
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
  // Returns once every run given is computed: the slots may then be read.
  // The calling thread computes, in their order, the runs that the second
  // thread has not taken yet, so that a second thread that the system has
  // not yet given a processor delays nothing. No run may be given after it.
  void attendi();

 private:
  void lavora();
  void consegna(bool ultima);
  bool prendi_e_calcola(std::unique_lock<std::mutex>& l);

  std::mutex guardia_;
  std::condition_variable segnale_;
  std::deque<std::vector<tratto_tracciato>> coda_;  // batches handed over, not yet taken
  bool chiuso_ = false;
  bool in_calcolo_ = false;  // a thread is computing the batch it took: one at a time, in order
  std::vector<tratto_tracciato> lotto_;  // the loader's runs not yet handed over
  int64_t metri_lotto_ = 0;
  std::thread filo_;
  std::thread filo_pagine_;
};

// A computation in a second thread, or none (the runs then computed at once)
// when the system cannot start one.
std::unique_ptr<calcolo_in_disparte> avvia_calcolo_in_disparte();
