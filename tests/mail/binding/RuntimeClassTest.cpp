// The run-time class records: names, the base chain, IsKindOf and dynamic
// creation, over a small three-level tree.
#include <gtest/gtest.h>

#include <memory>

#include "CObject.h"

namespace {

// DECLARE_DYNAMIC gives the class a record and a place in the chain but no way to create it, which
// the last test relies on.
class CShape : public CObject {
  DECLARE_DYNAMIC(CShape)
 public:
  int m_nSides = 0;
};
IMPLEMENT_DYNAMIC(CShape, CObject)

class CSquare : public CShape {
  DECLARE_DYNCREATE(CSquare)
 public:
  // The base leaves m_nSides at 0, so a 4 in a created object proves that this constructor ran.
  CSquare() { m_nSides = 4; }
};
IMPLEMENT_DYNCREATE(CSquare, CShape)

class CLeaf : public CObject {
  DECLARE_DYNCREATE(CLeaf)
};
IMPLEMENT_DYNCREATE(CLeaf, CObject)

TEST(RuntimeClass, RecordsNameSizeAndBase) {
  const CRuntimeClass* rc = RUNTIME_CLASS(CSquare);
  EXPECT_STREQ(rc->m_lpszClassName, "CSquare");
  EXPECT_EQ(rc->m_nObjectSize, (int)sizeof(CSquare));
  EXPECT_EQ(rc->m_pBaseClass, RUNTIME_CLASS(CShape));
  EXPECT_EQ(RUNTIME_CLASS(CShape)->m_pBaseClass, RUNTIME_CLASS(CObject));
  // The null base ends the chain, and a walk up from any class stops here.
  EXPECT_EQ(RUNTIME_CLASS(CObject)->m_pBaseClass, nullptr);
}

TEST(RuntimeClass, IsKindOfFollowsTheBaseChainOnly) {
  CSquare square;
  CObject* obj = &square;
  EXPECT_EQ(obj->GetRuntimeClass(), RUNTIME_CLASS(CSquare));
  EXPECT_TRUE(obj->IsKindOf(RUNTIME_CLASS(CSquare)));
  EXPECT_TRUE(obj->IsKindOf(RUNTIME_CLASS(CShape)));
  EXPECT_TRUE(obj->IsKindOf(RUNTIME_CLASS(CObject)));
  // CLeaf and CSquare share only CObject. A walk up from CSquare passes CShape and CObject and
  // does not meet CLeaf.
  EXPECT_FALSE(obj->IsKindOf(RUNTIME_CLASS(CLeaf)));
  CLeaf leaf;
  EXPECT_FALSE(leaf.IsKindOf(RUNTIME_CLASS(CShape)));
}

TEST(RuntimeClass, CreateObjectMakesTheRightClassOrNothing) {
  // CreateObject hands over a new object that the caller owns; the unique_ptr deletes it through
  // the base class.
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CSquare)->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(CSquare));
  EXPECT_EQ(static_cast<CSquare*>(made.get())->m_nSides, 4);
  // Neither a class declared only DYNAMIC nor CObject itself can be made.
  EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr);
  EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
}

}  // namespace
