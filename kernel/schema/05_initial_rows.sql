-- Rows a new database needs before anybody works with it. The administrator
-- operator is not here: it is created with its password hash by the
-- administration tool.

-- Payment modes the system provides: cash, and payment from a member's stored
-- value or a supplier's prepayment. Neither can be deleted or renamed.
INSERT INTO CheckOutModeInfo (CheckOutID, CheckOutName, remark, isdef, issale, isstock, isio, isfill, isstop, ISDISPLAY, isdefpay)
  VALUES ('01', '现金', '', 1, 1, 1, 1, 1, 0, 1, 1);
INSERT INTO CheckOutModeInfo (CheckOutID, CheckOutName, remark, isdef, issale, isstock, isio, isfill, isstop, ISDISPLAY, isdefpay)
  VALUES ('02', '储值卡/预付款', '从会员储值或供货商预付余额中扣款', 1, 1, 1, 0, 0, 0, 1, 0);

INSERT INTO storageinfo (StorageID, Storage, Linker, Tel, Address, Remark, isdef)
  VALUES ('001', '总店', '', '', '', '', 1);

-- The usual reasons for a stock change and the usual incomes and expenses, so the first
-- damaged goods or the first rent can be entered at once; each list is edited in its own
-- master data window like any other row.
INSERT INTO StorageChangeType (SChangeID, SChange, SCInOut) VALUES ('01', '报损', '出库');
INSERT INTO StorageChangeType (SChangeID, SChange, SCInOut) VALUES ('02', '报溢', '入库');
INSERT INTO StorageChangeType (SChangeID, SChange, SCInOut) VALUES ('03', '赠送', '出库');
INSERT INTO StorageChangeType (SChangeID, SChange, SCInOut) VALUES ('04', '自用', '出库');
INSERT INTO StorageChangeType (SChangeID, SChange, SCInOut) VALUES ('05', '其它入库', '入库');
INSERT INTO CostTypeInfo (ID, InOutType, inout, remark) VALUES ('01', '房租', '支出', '店面租金');
INSERT INTO CostTypeInfo (ID, InOutType, inout, remark) VALUES ('02', '水电费', '支出', '水费、电费、燃气费');
INSERT INTO CostTypeInfo (ID, InOutType, inout, remark) VALUES ('03', '工资', '支出', '员工工资、奖金');
INSERT INTO CostTypeInfo (ID, InOutType, inout, remark) VALUES ('04', '杂费', '支出', '办公用品、维修等零星开支');
INSERT INTO CostTypeInfo (ID, InOutType, inout, remark) VALUES ('05', '其它收入', '收入', '废品回收等经营以外的收入');

-- Sale price kinds a member may use; item n means goodsunitdetail.saleprice<n>.
INSERT INTO sysiteminfo (itemid, itemname, itemflag) VALUES (1, '零售价', 0);
INSERT INTO sysiteminfo (itemid, itemname, itemflag) VALUES (2, '会员价', 0);
INSERT INTO sysiteminfo (itemid, itemname, itemflag) VALUES (3, '批发价', 0);

INSERT INTO memlevel (levelid, levelname, mrebate, updatepoint, deflevel)
  VALUES ('01', '普通会员', 1, 0, 1);

INSERT INTO memcategory (mcategoryid, mcategory, parentid, dspidx, isdef)
  VALUES ('01', '默认类别', '0', 0, 1);

-- The walk-in customer of sales without a card.
INSERT INTO memberinfo (MemID, MemName, SimpleCode, MemLevelID, psw, Sex, BirthdayType, Birthday, tel, Address, EMail,
    CardType, CardID, State, TotalIntegral, Integral, balance, mcategoryid, TotalBuy, InDate, exprisedate, LastDate,
    AutoUpgrade, Remark, IsDef, MemRebate, IMCode, PostCode, IntroMemID, useprice)
  VALUES ('00000000', '散客', 'SK', '01', '', '', '', '', '', '', '',
    '', '', '正常', 0, 0, 0, '01', 0, '', '9999-12-31', '',
    0, '系统默认会员', 1, 1, '', '', '', 1);

INSERT INTO companyinfo (ID, companyname, address, tel, receiptlines)
  VALUES (1, '我的超市', '', '', '谢谢惠顾，欢迎再次光临！');
