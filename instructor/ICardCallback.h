// What the guide card tells the overlay it stands in: the presses of its
// buttons, dots and choices. The card calls last and touches nothing of
// itself afterwards (the overlay may end the guide there).
#pragma once

class ICardCallback {
 public:
  // Continue, pages 1 to 3.
  virtual void OnEnter() = 0;
  // Start, page 4.
  virtual void OnGetBadge(bool show) = 0;
  // Exit, pages 1 to 3.
  virtual void OnExit() = 0;
  // Finish, the exit page.
  virtual void OnNext(bool show, bool follow) = 0;
  // Return, the exit page.
  virtual void OnBack() = 0;
  // The badge page's start.
  virtual void OnFinish(bool show, bool follow) = 0;
  // A progress dot or grey icon of page 1 to 4.
  virtual void OnJump(int page) = 0;
  virtual void OnOption(bool checked) = 0;
  virtual void OnFollowOption(bool checked) = 0;
  virtual void OnShowDesktop() = 0;

 protected:
  ~ICardCallback() = default;
};
