/*
 * Puts the progress message on the cleared screen before computing the mean elements, so the
 * notice precedes the work.
 */
#include "astro/evaluate_elements.h"

void evaluateMeanElements(Console& con, ElementsRecord& e, const ElementPolynomials& poly,
                          double startJd, double middleJd) {
  clearScreen(con);
  moveCursor(con, 10, 20);
  writeText(con, Channel::screen, "COMPUTING ASTRONOMICAL FACTORS");
  con.pc.keyboard().showProgress();
  computeMeanElements(e, poly, startJd, middleJd);
}
