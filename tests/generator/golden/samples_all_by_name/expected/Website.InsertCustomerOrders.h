#if !defined(_CWebsite_InsertCustomerOrders_H)
#define _CWebsite_InsertCustomerOrders_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

class CWebsite_InsertCustomerOrders : public CADOStoredProc
{
public:
    CWebsite_InsertCustomerOrders();
    virtual ~CWebsite_InsertCustomerOrders();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@Orders: OrderList (0)
    bool Set_Orders(const _variant_t &vValue);

  //@OrderLines: OrderLineList (0)
    bool Set_OrderLines(const _variant_t &vValue);

  //@OrdersCreatedByPersonID: int (4)
    bool Set_OrdersCreatedByPersonID(const _variant_t &vValue);

  //@SalespersonPersonID: int (4)
    bool Set_SalespersonPersonID(const _variant_t &vValue);

};

#endif //!defined(_CWebsite_InsertCustomerOrders_H)
