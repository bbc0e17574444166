// The XMP that describes a phone photo's parts (Motion Photo, gain map): read, and edited
// only where it speaks of the parts.
#include "image/jpeg_extras/phone_xmp.h"

#include <gtest/gtest.h>

#include <string>

namespace shrinkwell {
namespace {

// The XMP is changed only where it speaks of the parts, in either way a property is written
// and under whatever prefix the packet binds.
TEST(PhoneXmpText, EditsAttributesAndElementsUnderAnyPrefix) {
  const std::string element_form =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/"
      "22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
      "xmlns:Cam=\"http://ns.google.com/photos/1.0/camera/\" "
      "xmlns:Dir=\"http://ns.google.com/photos/1.0/container/\" "
      "xmlns:It=\"http://ns.google.com/photos/1.0/container/item/\">"
      "<Cam:MotionPhoto>1</Cam:MotionPhoto><Dir:Directory><rdf:Seq>"
      "<rdf:li rdf:parseType=\"Resource\"><Dir:Item rdf:parseType=\"Resource\">"
      "<It:Mime>image/jpeg</It:Mime><It:Semantic>Primary</It:Semantic></Dir:Item></rdf:li>"
      "<rdf:li rdf:parseType=\"Resource\"><Dir:Item rdf:parseType=\"Resource\">"
      "<It:Mime>video/mp4</It:Mime><It:Semantic>MotionPhoto</It:Semantic>"
      "<It:Length>4096</It:Length></Dir:Item></rdf:li>"
      "</rdf:Seq></Dir:Directory></rdf:Description></rdf:RDF></x:xmpmeta>";
  std::string packet = element_form;
  PhoneXmp xmp = ReadPhoneXmp(packet);
  EXPECT_TRUE(xmp.motion_photo);
  ASSERT_EQ(xmp.items.size(), 2u);
  ASSERT_NE(xmp.Item("MotionPhoto"), nullptr);
  EXPECT_EQ(xmp.Item("MotionPhoto")->length, 4096u);

  EXPECT_TRUE(SetContainerItemLength(packet, "MotionPhoto", 123));
  EXPECT_EQ(ReadPhoneXmp(packet).Item("MotionPhoto")->length, 123u);
  EXPECT_FALSE(SetContainerItemLength(packet, "GainMap", 1));
  EXPECT_TRUE(RemoveContainerItem(packet, "MotionPhoto"));
  EXPECT_TRUE(SetCameraProperty(packet, "MotionPhoto", "0"));
  xmp = ReadPhoneXmp(packet);
  EXPECT_FALSE(xmp.motion_photo);
  ASSERT_EQ(xmp.items.size(), 1u);
  EXPECT_EQ(xmp.items[0].semantic, "Primary");
  // Everything else stands as it did.
  EXPECT_NE(packet.find("<It:Mime>image/jpeg</It:Mime><It:Semantic>Primary</It:Semantic>"),
            std::string::npos);

  // A packet of our own says the same again.
  xmp = ReadPhoneXmp(element_form);
  const PhoneXmp again = ReadPhoneXmp(PhoneXmpPacket(xmp));
  EXPECT_EQ(again.camera, xmp.camera);
  ASSERT_EQ(again.items.size(), 2u);
  EXPECT_EQ(again.items[1].length, 4096u);
  EXPECT_EQ(again.items[1].mime, "video/mp4");
}

}  // namespace
}  // namespace shrinkwell
