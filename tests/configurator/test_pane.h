// SPDX-License-Identifier: BSD-2-Clause
// A pane of the tests' own for the main window: it answers the main
// window's questions as told and records what it is asked.
#pragma once

#include "configurator/config_page.h"

#include <string>

class TestPane : public ConfigPage {
  public:
    explicit TestPane(const char* name);

    bool OnPageActivate() override;
    bool CanLeavePage() override;
    bool CanCancel() override;
    void GetMinimumSize(int* width, int* height) override;
    void OnOK() override;
    void OnCancel() override;

    bool activate = true;
    bool can_leave = true;
    bool can_cancel = true;
    bool validates = true;  // UpdateData(TRUE) succeeds
    int minimum_width = -1; // -1: the window's own client size
    int minimum_height = -1;

  protected:
    void DoDataExchange(CDataExchange* exchange) override;

  private:
    void Event(const std::string& what);
    std::string name_;
};
