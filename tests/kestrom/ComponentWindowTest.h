// What the tests of the component's windows share: a page frame's window of the test's own
// kind, no user formulas before or after, and a window opened as the frame's commands open
// one (QevOpenExpress with the frame as the request's window).
#pragma once

#include <gtest/gtest.h>

#include "core/base/ComponentRecords.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "quarn/kestrom/FormulaStore.h"
#include "quarn/kestrom/KestromComponent.h"

template <class Frame>
class ComponentWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::DeleteFile(CFormulaStore::GetFilePath());
    CKestromComponent::Get().CloseCompile(nullptr);  // as a program that starts anew
    ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               CRect(0, 0, 800, 600), nullptr, 0));
  }
  void TearDown() override {
    CKestromComponent::Get().CloseCompile(nullptr);
    frame.DestroyWindow();
    PumpUntilIdle();
    ::DeleteFile(CFormulaStore::GetFilePath());
  }
  void* OpenWindow(DWORD dwType, const char* prompt) {
    CString strPrompt(prompt ? prompt : "");
    KestromOpenInfo info;
    info.Init(WORD(dwType));
    info.text = prompt ? &strPrompt : nullptr;
    info.window = &frame;
    void* pWindow = CKestromComponent::Get().OpenExpress(nullptr, &info);
    PumpUntilIdle();
    return pWindow;
  }
  Frame frame;
};
