#include "compaction/allineamento.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

tracciato_metri seminato(int32_t l) {
  tracciato_metri t(l);
  semina_tracciato(t);
  return t;
}

TEST(Allineamento, CurvatureDelleClassi) {
  EXPECT_EQ(curvatura(1, false), 0.0001);
  EXPECT_EQ(curvatura(2, false), 0.0002);
  EXPECT_EQ(curvatura(3, false), 0.0004);
  EXPECT_EQ(curvatura(4, true), -0.001);
  EXPECT_EQ(curvatura(5, false), 0.002);
  EXPECT_EQ(curvatura(6, true), -0.003);
}

TEST(Allineamento, PrimaCurvaDellaLinea) {
  tracciato_metri t = seminato(110000);
  int32_t i = 2;
  ASSERT_TRUE(memo_curva(t, i, curvatura(4, true), 500, 950));
  EXPECT_EQ(i, 1451);
  EXPECT_EQ(t.etichetta_di(t.posto(0, 0)), etichetta::intero_16);
  EXPECT_EQ(t.etichetta_di(t.posto(1, 1)), etichetta::intero_16);
  EXPECT_EQ(t.y(1), 1.0);
  EXPECT_EQ(t.etichetta_di(t.posto(500, 0)), etichetta::doppio);
  EXPECT_EQ(t.x(500), 0.0);
  EXPECT_EQ(t.y(500), 500.0);
  EXPECT_EQ(t.x(501), -0.001);
  EXPECT_EQ(t.y(501), 501.0);
  EXPECT_NEAR(t.x(502), -0.003, 1e-15);
  EXPECT_NEAR(t.y(502), 501.999999, 1e-9);
  EXPECT_NEAR(t.x(1450), -418.854, 5e-4);
  EXPECT_NEAR(t.y(1450), 1313.384, 5e-4);
  EXPECT_NEAR(t.x(1450) - t.x(1449), -0.81380, 5e-6);
  EXPECT_NEAR(t.y(1450) - t.y(1449), 0.58196, 5e-6);
  EXPECT_EQ(t.etichetta_di(t.posto(1451, 0)), etichetta::vuoto);
}

// The alignment file carries the exact bits: every metre must come out of the
// stated operations in the stated order, each rounded on its own.
TEST(Allineamento, BitDiOgniMetro) {
  tracciato_metri t = seminato(3000);
  int32_t i = 2;
  ASSERT_TRUE(memo_curva(t, i, curvatura(6, false), 100, 700));
  ASSERT_TRUE(memo_curva(t, i, curvatura(3, true), 1200, 300));
  completa_tracciato(t, i);

  std::vector<double> x(3001), y(3001);
  x[1] = 0, y[1] = 1;
  for (int m = 2; m <= 2998; ++m) {
    const bool curva = (m > 100 && m <= 800) || (m > 1200 && m <= 1500);
    const double k = m <= 800 ? 0.003 : -0.0004;
    volatile double dx = x[m - 1] - x[m - 2], dy = y[m - 1] - y[m - 2];
    if (curva) {
      volatile double prodotto_y = dy * k, prodotto_x = dx * k;
      volatile double avanti_x = prodotto_y + dx, avanti_y = dy - prodotto_x;
      x[m] = x[m - 1] + avanti_x, y[m] = y[m - 1] + avanti_y;
    } else {
      x[m] = x[m - 1] + dx, y[m] = y[m - 1] + dy;
    }
    ASSERT_EQ(t.x(m), x[m]) << "metro " << m;
    ASSERT_EQ(t.y(m), y[m]) << "metro " << m;
  }
  EXPECT_EQ(t.etichetta_di(t.posto(2999, 0)), etichetta::vuoto);
  EXPECT_EQ(t.etichetta_di(t.posto(3000, 1)), etichetta::vuoto);
}

TEST(Allineamento, CurvaDietroIlCursore) {
  tracciato_metri t = seminato(5000);
  int32_t i = 2;
  ASSERT_TRUE(memo_curva(t, i, curvatura(2, false), 1000, 500));
  const double x_fine = t.x(1500);
  // Starts behind the cursor: turns only from metre 1501 to 1600.
  ASSERT_TRUE(memo_curva(t, i, curvatura(2, false), 1200, 400));
  EXPECT_EQ(i, 1601);
  EXPECT_EQ(t.x(1500), x_fine);
  // Ends behind the cursor: changes nothing.
  ASSERT_TRUE(memo_curva(t, i, curvatura(5, true), 100, 200));
  EXPECT_EQ(i, 1601);
  EXPECT_EQ(t.etichetta_di(t.posto(1601, 0)), etichetta::vuoto);
}

TEST(Allineamento, CurvaCheCorreOltre) {
  // Past metre L: stops with L the last metre computed.
  tracciato_metri corto = seminato(1000);
  int32_t i = 2;
  EXPECT_FALSE(memo_curva(corto, i, curvatura(1, false), 900, 200));
  EXPECT_EQ(i, 1001);
  EXPECT_EQ(corto.etichetta_di(corto.posto(1000, 0)), etichetta::doppio);
  // Past metre 1 000 000: metre 1 000 000 is the last computed.
  tracciato_metri lungo = seminato(1007000);
  int32_t j = 2;
  EXPECT_FALSE(memo_curva(lungo, j, curvatura(1, false), 999000, 5000));
  EXPECT_EQ(j, 1000001);
  EXPECT_EQ(lungo.etichetta_di(lungo.posto(1000000, 0)), etichetta::doppio);
  EXPECT_EQ(lungo.etichetta_di(lungo.posto(1000001, 0)), etichetta::vuoto);
  // The completion is not bound by 1 000 000.
  completa_tracciato(lungo, j);
  EXPECT_EQ(j, 1006999);
  EXPECT_EQ(lungo.etichetta_di(lungo.posto(1006998, 1)), etichetta::doppio);
}

// The runs against the definition, one metre at a time through the slots:
// the same bytes in every slot, the same record of the doubles, the same
// cursor and outcome, for curves of every kind, runs stopped at L and at
// metre 1 000 000, and the completion.
TEST(Allineamento, TrattiComePassoPerPasso) {
  struct curva {
    double k;
    int32_t posizione, lunghezza;
  };
  auto per_metro = [](tracciato_metri& t, int32_t& i, const curva& c) {
    const int64_t fine = int64_t{c.posizione} + c.lunghezza;
    for (; i <= c.posizione; ++i) {
      if (i > t.ultimo_metro) return false;
      passo_dritto(t, i);
      if (i + 1 > 1000000) return ++i, false;
    }
    for (; i <= fine; ++i) {
      if (i > t.ultimo_metro) return false;
      passo_curvo(t, i, c.k);
      if (i + 1 > 1000000) return ++i, false;
    }
    return true;
  };
  const std::vector<std::pair<int32_t, std::vector<curva>>> casi = {
      {20000, {{0.003, 100, 700}, {-0.0004, 1200, 300}, {0.001, 1300, 900}, {-0.002, 5000, 0}, {0.0002, 9000, 11000}}},
      {20000, {{0.001, 2, 50}, {-0.003, 60, 19940}}},
      {20000, {{0.002, 30000, 10}}},
      {1007000, {{0.0001, 998000, 2000}}},
      {1007000, {{-0.0002, 500000, 600000}}},
  };
  for (const auto& [l, curve] : casi) {
    tracciato_metri a = seminato(l), b = seminato(l);
    int32_t ia = 2, ib = 2;
    bool esito_a = true, esito_b = true;
    for (const curva& c : curve) {
      esito_a = memo_curva(a, ia, c.k, c.posizione, c.lunghezza);
      esito_b = per_metro(b, ib, c);
      ASSERT_EQ(esito_a, esito_b) << "L " << l << ", curva a " << c.posizione;
      ASSERT_EQ(ia, ib) << "L " << l << ", curva a " << c.posizione;
      if (!esito_a) break;
    }
    if (esito_a) {
      completa_tracciato(a, ia);
      for (; ib <= l - 2; ++ib) passo_dritto(b, ib);
      EXPECT_EQ(ia, ib);
    }
    EXPECT_TRUE(a == b) << "L " << l;
    for (size_t r = 0; r < 2; ++r) {
      EXPECT_EQ(a.doppi[r].primo, b.doppi[r].primo);
      EXPECT_EQ(a.doppi[r].ultimo, b.doppi[r].ultimo);
      EXPECT_EQ(a.doppi[r].quanti, b.doppi[r].quanti);
    }
  }
}

// A computation that keeps the runs and computes them only at the end, as a
// second thread may: the runs come in the order of their metres, each right
// after the one before, and give the same bytes as runs computed at once.
TEST(Allineamento, TrattiCalcolatiDopo) {
  struct differito : calcolo_tracciato {
    std::vector<tratto_tracciato> tratti;
    void calcola(const tratto_tracciato& r) override { tratti.push_back(r); }
  } d;
  tracciato_metri subito = seminato(12000), dopo = seminato(12000);
  int32_t i = 2, j = 2;
  for (tracciato_metri* t : {&subito, &dopo}) {
    calcolo_tracciato* c = t == &dopo ? &d : nullptr;
    int32_t& cursore = t == &dopo ? j : i;
    ASSERT_TRUE(memo_curva(*t, cursore, curvatura(4, true), 500, 950, c));
    ASSERT_TRUE(memo_curva(*t, cursore, curvatura(6, false), 3000, 400, c));
    completa_tracciato(*t, cursore, c);
  }
  EXPECT_EQ(i, j);
  ASSERT_EQ(d.tratti.size(), 5u);
  EXPECT_EQ(d.tratti[0].x, dopo.posti.data() + dopo.posto(2, 0) * tracciato_metri::byte_per_posto);
  for (size_t k = 1; k < d.tratti.size(); ++k)
    EXPECT_EQ(d.tratti[k].x, d.tratti[k - 1].x + d.tratti[k - 1].metri * tracciato_metri::byte_per_posto);
  EXPECT_FALSE(subito == dopo);
  for (const tratto_tracciato& r : d.tratti) calcola_tratto(r);
  EXPECT_TRUE(subito == dopo);
}

}  // namespace
