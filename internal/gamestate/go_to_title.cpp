/*
 * Creates the error on the first call and returns that same object afterwards.
 */
#include "internal/gamestate/go_to_title.h"

namespace gamestate {

const base::Error& GoToTitle() {
  static const base::Error goToTitle = base::Error::New("go to title");
  return goToTitle;
}

}  // namespace gamestate
