// What a process sees from its very first object: serial numbers from 0, the first
// handles, and the services' lifetime.

#include "QXColumn.h"
#include "QXDataSpace.h"
#include "QXHandleList.h"
#include "QXLinkedObject.h"
#include "kovra.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(FreshProcess, SerialsHandlesAndServices)
{
    ASSERT_EQ(qxGetNextKovraObjectSerialNumber(), 0) << "must run in a process of its own";
    EXPECT_EQ(CQXLinkedObject::GetDataSpace(), nullptr);
    EXPECT_EQ(CQXLinkedObject::GetHandleList(), nullptr);

    auto pFirst = std::make_unique<CQXLinkedObject>();
    // The data space and the handle list were built between the object's serial
    // number and its return, and consumed serials of their own.
    EXPECT_EQ(pFirst->GetSerialNumber(), 0);
    EXPECT_EQ(qxGetNextKovraObjectSerialNumber(), 3);
    EXPECT_EQ(qxGetKovraObjectCount(), 1);
    ASSERT_NE(CQXLinkedObject::GetDataSpace(), nullptr);
    ASSERT_NE(CQXLinkedObject::GetHandleList(), nullptr);

    // The 1st handle, the 2nd, the 1025th (block 2), and the 130,049th (block 128).
    std::vector<std::unique_ptr<CQXLinkedObject>> objects;
    objects.push_back(std::move(pFirst));
    while (objects.size() < 130049)
        objects.push_back(std::make_unique<CQXLinkedObject>());
    EXPECT_EQ(objects[0]->GetObjectHandle(), 1ull);
    EXPECT_EQ(objects[1]->GetObjectHandle(), 4294967297ull);
    for (std::size_t i = 2; i < 1024; ++i)
        objects[i]->GetObjectHandle();
    EXPECT_EQ(objects[1024]->GetObjectHandle(), 2ull);
    for (std::size_t i = 1025; i < 130048; ++i)
        objects[i]->GetObjectHandle();
    EXPECT_EQ(objects[130048]->GetObjectHandle(), 128ull);
    EXPECT_EQ(CQXLinkedObject::GetObject(1ull), objects[0].get());
    EXPECT_EQ(CQXLinkedObject::GetObject(128ull), objects[130048].get());

    // The last linked object destroyed frees both services.
    objects.clear();
    EXPECT_EQ(qxGetKovraObjectCount(), 0);
    EXPECT_EQ(CQXLinkedObject::GetDataSpace(), nullptr);
    EXPECT_EQ(CQXLinkedObject::GetHandleList(), nullptr);

    // A later object brings up fresh ones; earlier handles name nothing.
    CQXLinkedObject later;
    EXPECT_NE(CQXLinkedObject::GetHandleList(), nullptr);
    EXPECT_EQ(CQXLinkedObject::GetObject(4294967297ull), nullptr);
    EXPECT_EQ(later.GetObjectHandle(), 1ull);
}

// Services made before the first linked object are taken as they are (a data space
// with a swap directory pages); they are freed only while no linked object lives.
TEST(FreshProcess, ServicesMadeAheadAreTakenAndFreedOnlyWithoutObjects)
{
    ASSERT_EQ(qxGetKovraObjectCount(), 0);
    std::string strDirectory = (std::filesystem::temp_directory_path() / "kovra_services_XXXXXX").string();
    ASSERT_NE(mkdtemp(strDirectory.data()), nullptr);
    CQXLinkedObject::CreateDataSpace(strDirectory.c_str());
    CQXLinkedObject::CreateHandleList();
    CQXDataSpace* pSpace = CQXLinkedObject::GetDataSpace();
    CQXHandleList* pList = CQXLinkedObject::GetHandleList();
    ASSERT_NE(pSpace, nullptr);
    ASSERT_NE(pList, nullptr);
    ASSERT_TRUE(pSpace->IsPaging());
    std::string strSwapFile = pSpace->GetSwapFilePath();
    {
        CQXLinkedObject object;
        EXPECT_EQ(CQXLinkedObject::GetDataSpace(), pSpace);
        EXPECT_EQ(CQXLinkedObject::GetHandleList(), pList);
        CQXLinkedObject::CreateDataSpace(nullptr);  // one exists
        EXPECT_EQ(CQXLinkedObject::GetDataSpace(), pSpace);
        EXPECT_FALSE(CQXLinkedObject::DestroyDataSpace());
        EXPECT_FALSE(CQXLinkedObject::DestroyHandleList());

        CQXColumn column("c", eQXTypeLong, 0);
        for (long i = 0; i < 3000; ++i)
            column.AppendValue(&i);
        long lPageable = pSpace->AssignChunk(64);
        EXPECT_GT(CQXLinkedObject::GetDataSpaceSize(), 3 * 9216);  // the column's chunks and the one above
        CQXLinkedObject::CacheDataSpace();
        EXPECT_FALSE(pSpace->IsChunkInMemory(lPageable));
        for (long i = 0; i < 3000; ++i)
            ASSERT_EQ(*static_cast<const long*>(column.GetColumnValue(i + 1)), i);
    }
    EXPECT_EQ(CQXLinkedObject::GetDataSpace(), nullptr);
    EXPECT_EQ(CQXLinkedObject::GetHandleList(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(strSwapFile));
    EXPECT_EQ(CQXLinkedObject::GetDataSpaceSize(), 0);
    CQXLinkedObject::CacheDataSpace();  // nothing to page

    CQXLinkedObject::CreateDataSpace(nullptr);
    ASSERT_NE(CQXLinkedObject::GetDataSpace(), nullptr);
    EXPECT_FALSE(CQXLinkedObject::GetDataSpace()->IsPaging());
    EXPECT_EQ(CQXLinkedObject::GetDataSpaceSize(), 0);
    EXPECT_TRUE(CQXLinkedObject::DestroyDataSpace());
    EXPECT_EQ(CQXLinkedObject::GetDataSpace(), nullptr);
    CQXLinkedObject::CreateHandleList();
    EXPECT_TRUE(CQXLinkedObject::DestroyHandleList());
    EXPECT_EQ(CQXLinkedObject::GetHandleList(), nullptr);
    std::filesystem::remove_all(strDirectory);
}

}  // namespace
