/*
 * Exercises run-time class information and the exception macros. The first test declares small
 * classes, two of which can be created by name, and checks type queries, checked casts and
 * creation against them. The second throws exceptions through TRY and CATCH blocks and uses the
 * shared counter g_deleted to see when they are freed. It resets that counter at its start, and
 * later expectations build on the throws before them.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

class CTestShape : public CObject {
  // Gives the class type information but no creation, which is why CreateObject("CTestShape") must
  // return null below.
  DECLARE_DYNAMIC(CTestShape)
};
class CTestCircle : public CTestShape {
  DECLARE_DYNCREATE(CTestCircle)
 public:
  int m_radius = 7;
};
class CTestOther : public CObject {
  DECLARE_DYNCREATE(CTestOther)
};

IMPLEMENT_DYNAMIC(CTestShape, CObject)
IMPLEMENT_DYNCREATE(CTestCircle, CTestShape)
IMPLEMENT_DYNCREATE(CTestOther, CObject)

int g_deleted = 0;
class CTestException : public CException {
 public:
  // Counting in the destructor is how the test sees that a handler freed the exception object.
  ~CTestException() override { ++g_deleted; }
};

}  // namespace

TEST(CObject, RuntimeClasses) {
  CTestCircle circle;
  CTestOther other;
  struct Case {
    const CObject* obj;
    CRuntimeClass* cls;
    BOOL kind;
  } cases[] = {
      {&circle, RUNTIME_CLASS(CTestCircle), TRUE}, {&circle, RUNTIME_CLASS(CTestShape), TRUE},
      {&circle, RUNTIME_CLASS(CObject), TRUE},     {&circle, RUNTIME_CLASS(CTestOther), FALSE},
      {&other, RUNTIME_CLASS(CTestShape), FALSE},  {&other, RUNTIME_CLASS(CObject), TRUE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.obj->IsKindOf(c.cls), c.kind) << c.obj->GetRuntimeClass()->m_lpszClassName << " of " << c.cls->m_lpszClassName;

  EXPECT_STREQ(circle.GetRuntimeClass()->m_lpszClassName, "CTestCircle");
  EXPECT_EQ(RUNTIME_CLASS(CTestCircle)->m_nObjectSize, (int)sizeof(CTestCircle));
  EXPECT_FALSE(circle.IsSerializable());
  EXPECT_EQ(DYNAMIC_DOWNCAST(CTestShape, &circle), &circle);
  // An unrelated object gives null, and so does a null pointer, so callers can test the result of
  // the cast alone.
  EXPECT_EQ(DYNAMIC_DOWNCAST(CTestShape, &other), nullptr);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CTestShape, (CObject*)nullptr), nullptr);

  EXPECT_EQ(CRuntimeClass::FromName("CTestCircle"), RUNTIME_CLASS(CTestCircle));
  EXPECT_EQ(CRuntimeClass::FromName("CTestNone"), nullptr);
  CObject* made = CRuntimeClass::CreateObject("CTestCircle");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CTestCircle)));
  EXPECT_EQ(static_cast<CTestCircle*>(made)->m_radius, 7);
  // CreateObject returns a heap object that the caller owns.
  delete made;
  EXPECT_EQ(CRuntimeClass::CreateObject("CTestShape"), nullptr);  // not creatable
  EXPECT_TRUE(RUNTIME_CLASS(CMemoryException)->IsDerivedFrom(RUNTIME_CLASS(CException)));
}

TEST(CException, CatchMacros) {
  g_deleted = 0;
  int caught = 0;
  TRY {
    throw new CTestException;
  }
  // CTestException derives straight from CException, so this handler is passed over and caught
  // ends as 2.
  CATCH(CMemoryException, e) {
    (void)e;
    caught = 1;
  }
  AND_CATCH(CException, e) {
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CException)));
    caught = 2;
  }
  END_CATCH
  EXPECT_EQ(caught, 2);
  EXPECT_EQ(g_deleted, 1);  // deleted when its handler ended

  // THROW_LAST passes the same object on; the outer handler deletes it.
  CException* inner = nullptr;
  CException* outer = nullptr;
  TRY {
    TRY { throw new CTestException; }
    CATCH_ALL(e) {
      inner = e;
      THROW_LAST();
    }
    END_CATCH_ALL
  }
  CATCH_ALL(e) { outer = e; }
  END_CATCH_ALL
  EXPECT_EQ(inner, outer);
  // The count was 1 before this block. One more deletion, not two, shows that the inner handler
  // did not free the object it passed on.
  EXPECT_EQ(g_deleted, 2);

  try {
    AfxThrowMemoryException();
  } catch (CException* e) {
    // Eight bytes hold seven characters and the terminator, so the message is cut to "Out of ".
    char text[8];
    EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
    EXPECT_STREQ(text, "Out of ");
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CMemoryException)));
    // A plain C++ catch does not free the exception as the macros do, so the handler calls Delete
    // itself.
    e->Delete();
  }
  try {
    AfxThrowUserException();
  } catch (CUserException* e) {
    e->Delete();
  }
}
